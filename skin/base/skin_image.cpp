// SkinImage: loads and answers questions about one GDI+ image.
#include "skin/base/skin_image.h"

#include <cstring>

#include "skin/base/skin_kit.h"

namespace kelvra {

namespace {
// The GDI+ time dimension of animated images.
const GUID kFrameDimensionTime = {
    0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
constexpr PROPID kFrameDelayTag = 0x5100;
}  // namespace

// The bytes an image was decoded from and the stream that reads them: an image decoded from a
// stream may read it for as long as it lives, and so may a copy of that image, so both hold it.
// The stream goes before the memory under it.
struct SkinImage::Source {
  IStream* stream = nullptr;
  HGLOBAL memory = nullptr;
  size_t size = 0;
  Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source() {
    if (stream) stream->Release();
    if (memory) GlobalFree(memory);
  }
  bool Holds(const void* data, size_t n) const {
    if (!memory || n != size) return false;
    const void* held = GlobalLock(memory);
    if (!held) return false;
    const bool same = std::memcmp(held, data, n) == 0;
    GlobalUnlock(memory);
    return same;
  }
};

// Everything one loaded image holds. Released in the order that keeps every reader alive: the
// image first (it reads the stream), then its share of the source, then the icon bitmap.
struct SkinImage::Resources {
  GpImage* image = nullptr;
  std::shared_ptr<Source> source;
  GpBitmap* iconBitmap = nullptr;
  // Nonzero while the image is the one decoded from bytes with that digest, unchanged.
  uint64_t contentKey = 0;
  Resources() = default;
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;
  ~Resources() {
    if (image) gp::GdipDisposeImage(image);
    source.reset();
    if (iconBitmap) gp::GdipDisposeImage(iconBitmap);
  }
};

SkinImage::~SkinImage() { ReleaseImage(); }

SkinImage::Resources& SkinImage::Own() {
  if (!res_) res_ = std::make_shared<Resources>();
  return *res_;
}

std::unique_ptr<SkinImage> SkinImage::CopyImageObject() const {
  auto copy = std::make_unique<SkinImage>();
  copy->res_ = res_;
  return copy;
}

void SkinImage::ShareImageOf(const SkinImage& other) {
  if (&other == this) return;
  res_ = other.res_;
  ++generation_;
}

void SkinImage::ReleaseImage() {
  res_.reset();
  ++generation_;
}

GpImage* SkinImage::LoadSharedImageFromBytes(const std::string& bytes) {
  // Small pictures only (button icons): what is kept stays for the whole run.
  constexpr size_t kLargestKept = 256 * 1024;
  constexpr size_t kMostKept = 64;
  struct Kept {
    std::string bytes;
    std::shared_ptr<Resources> res;
  };
  // Never destroyed: the pictures must not be disposed after GDI+ has shut down at exit.
  static std::vector<Kept>& kept = *new std::vector<Kept>;
  if (bytes.empty() || bytes.size() > kLargestKept) return LoadImageFromBytes(bytes);
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->bytes != bytes) continue;
    // A picture changed since it was decoded is decoded again.
    if (it->res && it->res->image && it->res->contentKey) {
      if (res_ != it->res) {
        res_ = it->res;
        ++generation_;
      }
      return res_->image;
    }
    kept.erase(it);
    break;
  }
  GpImage* image = LoadImageFromBytes(bytes);
  if (image && kept.size() < kMostKept) kept.push_back({bytes, res_});
  return image;
}

GpImage* SkinImage::LoadKeptImageFromBytes(const std::string& bytes) {
  // Window backgrounds: a few pictures, kept for the whole run as copies no holder ever gets.
  constexpr size_t kLargestKept = 4 * 1024 * 1024;
  constexpr size_t kMostKept = 4;
  // Never destroyed: the pictures must not be disposed after GDI+ has shut down at exit.
  static std::vector<SkinImage*>& kept = *new std::vector<SkinImage*>;
  if (bytes.empty() || bytes.size() > kLargestKept) return LoadImageFromBytes(bytes);
  for (SkinImage* k : kept) {
    if (!k->HoldsUnchangedStill(bytes)) continue;
    if (GpImage* copy = LoadImageFromBytesLike(bytes, *k)) return copy;
  }
  GpImage* image = LoadImageFromBytes(bytes);
  if (!image) return nullptr;
  auto keep = std::make_unique<SkinImage>();
  if (HoldsUnchangedStill(bytes) && keep->LoadImageFromBytesLike(bytes, *this)) {
    if (kept.size() >= kMostKept) {
      delete kept.front();
      kept.erase(kept.begin());
    }
    kept.push_back(keep.release());
  }
  return image;
}

GpImage* SkinImage::LoadImageFromBytes(const std::string& bytes) {
  return LoadImageFromBytes(bytes.data(), bytes.size());
}

GpImage* SkinImage::LoadImageFromBytes(const std::vector<uint8_t>& bytes) {
  return LoadImageFromBytes(bytes.data(), bytes.size());
}

GpImage* SkinImage::LoadImageFromBytes(const void* data, size_t size) {
  ReleaseImage();
  if (!data || size == 0) return nullptr;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return nullptr;
  void* target = GlobalLock(memory);
  if (!target) {
    GlobalFree(memory);
    return nullptr;
  }
  std::memcpy(target, data, size);
  GlobalUnlock(memory);
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(memory, FALSE, &stream) != S_OK || !stream) {
    GlobalFree(memory);
    return nullptr;
  }
  GpImage* image = nullptr;
  if (gp::GdipLoadImageFromStream(stream, &image) != GpOk || !image) {
    if (image) gp::GdipDisposeImage(image);
    stream->Release();
    GlobalFree(memory);
    return nullptr;
  }
  Resources& r = Own();
  r.image = image;
  r.source = std::make_shared<Source>();
  r.source->stream = stream;
  r.source->memory = memory;
  r.source->size = size;
  r.contentKey = ContentKey(data, size);
  return image;
}

uint64_t SkinImage::ContentKey(const void* data, size_t size) {
  // FNV-1a over the bytes and their length; the top bit marks a content key.
  uint64_t key = 14695981039346656037ull;
  for (const auto *p = static_cast<const uint8_t*>(data), *end = p + size; p != end; ++p)
    key = (key ^ *p) * 1099511628211ull;
  key = (key ^ size) * 1099511628211ull;
  return key | (1ull << 63);
}

bool SkinImage::HoldsUnchangedStill(const std::string& bytes) const {
  return res_ && res_->image && res_->contentKey && res_->source &&
         res_->source->Holds(bytes.data(), bytes.size()) && GetImageFrameCount() <= 1;
}

GpImage* SkinImage::LoadImageFromBytesLike(const std::string& bytes, const SkinImage& decoded) {
  const std::shared_ptr<Resources> held = decoded.res_;  // kept while it is copied
  if (held.get() == res_.get() || !decoded.HoldsUnchangedStill(bytes))
    return LoadImageFromBytes(bytes);
  GpImage* copy = nullptr;
  if (gp::GdipCloneImage(held->image, &copy) != GpOk || !copy) {
    if (copy) gp::GdipDisposeImage(copy);
    return LoadImageFromBytes(bytes);
  }
  ReleaseImage();
  Resources& r = Own();
  r.image = copy;
  r.source = held->source;
  r.contentKey = held->contentKey;
  return copy;
}

GpImage* SkinImage::LoadImageFromFile(const std::string& path) {
  ReleaseImage();
  std::wstring wide = AnsiToWide(path);
  GpImage* image = nullptr;
  if (gp::GdipLoadImageFromFile(wide.c_str(), &image) != GpOk) {
    if (image) gp::GdipDisposeImage(image);
    return nullptr;
  }
  Own().image = image;
  return image;
}

bool SkinImage::CreateImageBitmap(int width, int height, int stride, Gdiplus::PixelFormat format,
                                  BYTE* data) {
  ReleaseImage();
  GpBitmap* bitmap = nullptr;
  GpStatus status = gp::GdipCreateBitmapFromScan0(width, height, stride, format, data, &bitmap);
  if (bitmap) Own().image = bitmap;
  return status == GpOk;
}

GpImage* SkinImage::LoadImageFromBitmap(HBITMAP bitmap) {
  ReleaseImage();
  GpBitmap* image = nullptr;
  if (gp::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) != GpOk || !image) return nullptr;
  Own().image = image;
  return image;
}

GpImage* SkinImage::LoadImageFromIcon(HICON icon) {
  ReleaseImage();
  GpBitmap* image = IconToBitmap(icon);
  if (!image) return nullptr;
  Own().image = image;
  return image;
}

uint64_t SkinImage::PictureKey() const {
  if (res_ && res_->image && res_->contentKey) return res_->contentKey;
  return generation_ & ~(1ull << 63);
}

GpImage* SkinImage::GetImageHandle() const { return res_ ? res_->image : nullptr; }

void SkinImage::SetImageHandle(GpImage* image) {
  Own().image = image;
  res_->contentKey = 0;
  ++generation_;
}

HGLOBAL SkinImage::StreamMemory() const {
  return res_ && res_->source ? res_->source->memory : nullptr;
}

GpBitmap* SkinImage::IconBitmap() const { return res_ ? res_->iconBitmap : nullptr; }

int SkinImage::GetImageWidth() const {
  UINT w = 0;
  if (GpImage* image = GetImageHandle()) gp::GdipGetImageWidth(image, &w);
  return static_cast<int>(w);
}

int SkinImage::GetImageHeight() const {
  UINT h = 0;
  if (GpImage* image = GetImageHandle()) gp::GdipGetImageHeight(image, &h);
  return static_cast<int>(h);
}

uint32_t SkinImage::GetImagePixel(int x, int y) const {
  Gdiplus::ARGB colour = 0;
  if (GpImage* image = GetImageHandle()) {
    if (gp::GdipBitmapGetPixel(static_cast<GpBitmap*>(image), x, y, &colour) != GpOk) colour = 0;
  }
  return colour;
}

int SkinImage::GetImageFrameCount() const {
  UINT count = 0;
  if (GpImage* image = GetImageHandle()) {
    if (gp::GdipImageGetFrameCount(image, &kFrameDimensionTime, &count) != GpOk) count = 0;
  }
  return static_cast<int>(count);
}

bool SkinImage::GetImageFrameDelays(std::vector<int32_t>& delays) const {
  GpImage* image = GetImageHandle();
  if (!image) return false;
  UINT size = 0;
  if (gp::GdipGetPropertyItemSize(image, kFrameDelayTag, &size) != GpOk || size == 0) return false;
  std::vector<unsigned char> block(size, 0);
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(block.data());
  if (gp::GdipGetPropertyItem(image, kFrameDelayTag, size, item) != GpOk) return false;
  if (item->length == 0 || !item->value || (item->type != 4 && item->type != 9)) return false;
  // The value lies inside the block GDI+ filled; never read past it.
  const auto* value = static_cast<const unsigned char*>(item->value);
  const unsigned char* end = block.data() + block.size();
  size_t count = item->length / 4;
  if (value < block.data() || value > end || static_cast<size_t>(end - value) < count * 4) {
    return false;
  }
  std::vector<int32_t> out(count, 0);
  std::memcpy(out.data(), value, count * 4);
  delays = std::move(out);
  return true;
}

bool SkinImage::SelectImageFrame(int index) {
  GpImage* image = GetImageHandle();
  if (!image) return false;
  if (index != 0) res_->contentKey = 0;
  return gp::GdipImageSelectActiveFrame(image, &kFrameDimensionTime, static_cast<UINT>(index)) ==
         GpOk;
}

void SkinImage::RotateFlipImage(int type) {
  if (GpImage* image = GetImageHandle()) {
    gp::GdipImageRotateFlip(image, static_cast<Gdiplus::RotateFlipType>(type));
    res_->contentKey = 0;
    ++generation_;
  }
}

GpBitmap* IconToBitmap(HICON icon) {
  auto fromIcon = [icon]() -> GpBitmap* {
    GpBitmap* bitmap = nullptr;
    if (gp::GdipCreateBitmapFromHICON(icon, &bitmap) != GpOk) {
      if (bitmap) gp::GdipDisposeImage(bitmap);
      return nullptr;
    }
    return bitmap;
  };
  if (!icon) return nullptr;
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return fromIcon();
  BITMAP bm{};
  int bpp = 0;
  if (info.hbmColor && GetObjectW(info.hbmColor, sizeof(bm), &bm) == sizeof(bm)) {
    bpp = bm.bmBitsPixel;
  }
  auto dropInfo = [&info]() {
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  };
  if (bpp < 32 || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
    dropInfo();
    return fromIcon();
  }
  const int width = bm.bmWidth, height = bm.bmHeight;
  // Read the colour bitmap's pixels as 32-bit top-down rows into memory of our own.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  int lines = GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(height), pixels.data(), &bi,
                        DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  dropInfo();
  if (lines != height) return fromIcon();
  bool partial = false;
  for (uint32_t p : pixels) {
    uint32_t a = p >> 24;
    if (a > 0 && a < 255) {
      partial = true;
      break;
    }
  }
  if (!partial) return fromIcon();
  // A bitmap that owns its pixel memory, filled with a copy of the icon's pixels.
  GpBitmap* bitmap = nullptr;
  if (gp::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap) !=
          GpOk ||
      !bitmap) {
    return nullptr;
  }
  Gdiplus::GpRect area(0, 0, width, height);
  Gdiplus::BitmapData data{};
  if (gp::GdipBitmapLockBits(bitmap, &area, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB,
                             &data) != GpOk) {
    gp::GdipDisposeImage(bitmap);
    return nullptr;
  }
  for (int y = 0; y < height; ++y) {
    std::memcpy(static_cast<unsigned char*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                static_cast<size_t>(width) * 4);
  }
  gp::GdipBitmapUnlockBits(bitmap, &data);
  return bitmap;
}

}  // namespace kelvra
