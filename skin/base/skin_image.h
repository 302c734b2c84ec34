// SkinImage: one GDI+ image of the skinned toolkit, loaded from bytes, a file, an icon (keeping
// its alpha channel) or a bitmap handle; size, pixel and frame questions; frame selection.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "skin/base/gdiplus_api.h"

namespace kelvra {

class SkinImage {
 public:
  SkinImage() = default;
  // DestroyImageObject: releases this object's share of the image (see ReleaseImage).
  virtual ~SkinImage();
  SkinImage(const SkinImage&) = delete;
  SkinImage& operator=(const SkinImage&) = delete;

  // A new object that shares this one's image (no pixels are copied); the image and its memory
  // are released when the last object that shares them lets go of them.
  std::unique_ptr<SkinImage> CopyImageObject() const;
  // Lets go of this object's image and shares `other`'s from now on, as a copy made by
  // CopyImageObject does.
  void ShareImageOf(const SkinImage& other);

  // Lets go of this object's share of the image. The last share disposes the image, then
  // releases its stream and frees the memory the stream reads, then the icon bitmap. Afterwards
  // the object holds no image; a second release does nothing.
  void ReleaseImage();
  // Releases the held image, then decodes an image in any format GDI+ reads from a copy of
  // the bytes, which the image keeps reading. Returns the new image; nullptr, with no memory
  // kept, when the bytes are empty or do not decode.
  GpImage* LoadImageFromBytes(const std::string& bytes);
  GpImage* LoadImageFromBytes(const std::vector<uint8_t>& bytes);
  GpImage* LoadImageFromBytes(const void* data, size_t size);
  // The same as LoadImageFromBytes, but a picture of these bytes decoded before (by this call)
  // and not changed since is shared instead of decoded again. For holders that never change
  // their image (no frame selection, rotation or new handle).
  GpImage* LoadSharedImageFromBytes(const std::string& bytes);
  // The same as LoadImageFromBytes, but when `decoded` holds the still picture decoded from the
  // very same bytes, unchanged since, this object takes a copy of that decoded picture instead
  // of decoding the bytes again. The copy is this object's own: what either holder does to its
  // image afterwards (another handle, frame or rotation, a release) leaves the other's as it is.
  GpImage* LoadImageFromBytesLike(const std::string& bytes, const SkinImage& decoded);
  // The same as LoadImageFromBytes, but a still picture of these bytes decoded before by this
  // call is copied (LoadImageFromBytesLike) from a copy kept since instead of decoded again.
  // For window backgrounds, which are opened again and again from the same few files.
  GpImage* LoadKeptImageFromBytes(const std::string& bytes);
  // Releases the held image, then loads the image file at the GBK path. Returns the new image,
  // nullptr when the file is missing or does not decode.
  GpImage* LoadImageFromFile(const std::string& path);
  // Releases the held image, then holds a new bitmap of that size and pixel format; GDI+
  // allocates the pixels unless `data` (rows of `stride` bytes, owned by the caller) is given.
  // True when GDI+ made it.
  bool CreateImageBitmap(int width, int height, int stride = 0,
                         Gdiplus::PixelFormat format = PixelFormat32bppARGB, BYTE* data = nullptr);
  // Releases the held image, then holds a bitmap of the icon's pixels with their alpha channel
  // (IconToBitmap). The icon handle stays the caller's. nullptr when the icon cannot be read.
  GpImage* LoadImageFromIcon(HICON icon);
  // Releases the held image, then holds a GDI+ bitmap made from the GDI bitmap; the bitmap
  // handle stays the caller's. nullptr when GDI+ refuses it.
  GpImage* LoadImageFromBitmap(HBITMAP bitmap);
  // The held GDI+ image, nullptr when none.
  GpImage* GetImageHandle() const;
  // Holds `image` from now on (and so do the copies that share this object's image) without
  // disposing the previous one; the last release disposes the new one.
  void SetImageHandle(GpImage* image);
  // Width and height in pixels; 0 without an image.
  int GetImageWidth() const;
  int GetImageHeight() const;
  // The ARGB colour of the pixel at (x, y); 0 without an image or outside it.
  uint32_t GetImagePixel(int x, int y) const;
  // The number of frames along time (an animated GIF's frames); 0 without an image.
  int GetImageFrameCount() const;
  // Frame delays in hundredths of a second; false (and `delays` unchanged) without a delay item.
  bool GetImageFrameDelays(std::vector<int32_t>& delays) const;
  // Makes frame `index` (0-based) the one that is drawn; false when GDI+ refuses.
  bool SelectImageFrame(int index);
  // Rotates or flips the held image in place (a Gdiplus::RotateFlipType value).
  void RotateFlipImage(int type);

  // What the object holds (for tests and the container).
  HGLOBAL StreamMemory() const;
  GpBitmap* IconBitmap() const;

  // Changes whenever the object lets go of its image or takes another: what was made from the
  // image it held may be kept while the number stays the same.
  uint64_t Generation() const { return generation_; }
  // What was drawn from the picture may be kept while this stays the same: for an image decoded
  // from bytes a digest of them with the top bit set (the same bytes loaded again give the same
  // key), else the generation (top bit clear), which belongs to this object alone.
  uint64_t PictureKey() const;

 private:
  struct Source;     // the bytes and the stream an image was decoded from
  struct Resources;  // image, source, icon bitmap; shared by copies
  static uint64_t ContentKey(const void* data, size_t size);
  // Whether the image is the still picture decoded from these bytes, unchanged since.
  bool HoldsUnchangedStill(const std::string& bytes) const;
  Resources& Own();
  std::shared_ptr<Resources> res_;
  uint64_t generation_ = 0;
};

// Icon conversion that keeps partial alpha: a bitmap that owns a copy of the icon's pixels when
// some pixel is partly transparent, else GDI+'s own icon conversion. 0 on failure.
GpBitmap* IconToBitmap(HICON icon);

}  // namespace kelvra
