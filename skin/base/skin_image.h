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
  virtual ~SkinImage();  // slot 0: DestroyImageObject
  SkinImage(const SkinImage&) = delete;
  SkinImage& operator=(const SkinImage&) = delete;

  // Slot 1: a new object sharing this one's image; the image and its memory are released when
  // the last object that shares them lets go of them.
  std::unique_ptr<SkinImage> CopyImageObject() const;

  // Slot 2: disposes the image, then releases its stream and frees the memory the stream reads,
  // then the icon bitmap. A second release does nothing.
  void ReleaseImage();
  // Slot 3: decodes an image held in memory; 0 (and no memory kept) on failure.
  GpImage* LoadImageFromBytes(const std::string& bytes);
  GpImage* LoadImageFromBytes(const std::vector<uint8_t>& bytes);
  GpImage* LoadImageFromBytes(const void* data, size_t size);
  // Slot 4: path is GBK.
  GpImage* LoadImageFromFile(const std::string& path);
  // Slot 5: a new bitmap (GDI+ allocates the pixels unless `data` is given).
  bool CreateImageBitmap(int width, int height, int stride = 0,
                         Gdiplus::PixelFormat format = PixelFormat32bppARGB, BYTE* data = nullptr);
  // Slot 6: an icon's pixels with its alpha channel; the handle stays the caller's.
  GpImage* LoadImageFromIcon(HICON icon);
  // Slot 7: the handle stays the caller's.
  GpImage* LoadImageFromBitmap(HBITMAP bitmap);
  // Slot 8.
  GpImage* GetImageHandle() const;
  // Slot 9: takes the handle over without disposing the previous image (the next release
  // disposes the new one).
  void SetImageHandle(GpImage* image);
  // Slots 10-16.
  int GetImageWidth() const;
  int GetImageHeight() const;
  uint32_t GetImagePixel(int x, int y) const;
  int GetImageFrameCount() const;
  // Frame delays in hundredths of a second; false (and `delays` unchanged) without a delay item.
  bool GetImageFrameDelays(std::vector<int32_t>& delays) const;
  bool SelectImageFrame(int index);
  void RotateFlipImage(int type);

  // What the object holds (for tests and the container).
  HGLOBAL StreamMemory() const;
  GpBitmap* IconBitmap() const;

 private:
  struct Resources;  // image, stream, memory, icon bitmap; shared by copies
  Resources& Own();
  std::shared_ptr<Resources> res_;
};

// Icon conversion that keeps partial alpha: a bitmap that owns a copy of the icon's pixels when
// some pixel is partly transparent, else GDI+'s own icon conversion. 0 on failure.
GpBitmap* IconToBitmap(HICON icon);

}  // namespace kelvra
