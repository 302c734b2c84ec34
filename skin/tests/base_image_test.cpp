// Images from bytes, garbage bytes, GIF frames and delays, icons with and without partial
// alpha, release and copy rules; string formats.
#include "skin/base/skin_string_format.h"
#include "skin/tests/base_fixture.h"

namespace kelvra::test {
namespace {

// A 1 x 1 animated GIF with three frames of 10, 20 and 30 hundredths of a second.
std::string AnimatedGif() {
  std::string g = "GIF89a";
  g += std::string("\x01\x00\x01\x00\x80\x00\x00", 7);
  g += std::string("\x00\x00\x00\xff\xff\xff", 6);
  g += std::string("\x21\xff\x0b", 3) + "NETSCAPE2.0" + std::string("\x03\x01\x00\x00\x00", 5);
  for (int delay : {10, 20, 30}) {
    g += std::string("\x21\xf9\x04\x00", 4);
    g += static_cast<char>(delay);
    g += std::string("\x00\x00\x00", 3);
    g += std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    g += std::string("\x02\x02\x44\x01\x00", 5);
  }
  g += "\x3b";
  return g;
}

// A 16 x 16 icon of the given bit depth: red, one pixel (3, 4) at `alpha`, the rest opaque.
HICON MakeIcon(int bpp, int alpha, int rest = 255) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 16;
  bi.bmiHeader.biHeight = -16;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (bpp == 32) {
    auto* p = static_cast<uint32_t*>(bits);
    for (int i = 0; i < 256; ++i) p[i] = (static_cast<uint32_t>(rest) << 24) | 0xFF0000;
    p[4 * 16 + 3] = (static_cast<uint32_t>(alpha) << 24) | 0xFF0000;
  } else {
    auto* p = static_cast<uint8_t*>(bits);
    for (int i = 0; i < 16 * 16 * 3; i += 3) p[i + 2] = 0xFF;
  }
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

TEST(BaseImage, FromBytes) {
  BaseKit();
  SkinImage img;
  EXPECT_EQ(img.LoadImageFromBytes(std::string()), nullptr);
  EXPECT_EQ(img.StreamMemory(), nullptr);
  EXPECT_EQ(img.LoadImageFromBytes(std::string("this is not a picture at all")), nullptr);
  EXPECT_EQ(img.StreamMemory(), nullptr);
  EXPECT_EQ(img.GetImageWidth(), 0);
  EXPECT_EQ(img.GetImagePixel(0, 0), 0u);
  EXPECT_EQ(img.GetImageFrameCount(), 0);
  const std::vector<uint8_t>& png = CaptionSpritePng();
  ASSERT_NE(img.LoadImageFromBytes(png), nullptr);
  HGLOBAL first = img.StreamMemory();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(img.GetImageWidth(), 729);
  EXPECT_EQ(img.GetImageHeight(), 20);
  EXPECT_EQ(img.GetImageFrameCount(), 1);
  std::vector<int32_t> delays = {99};
  EXPECT_FALSE(img.GetImageFrameDelays(delays));
  EXPECT_EQ(delays, std::vector<int32_t>{99});
  // A second load lets the first image and its memory go.
  ASSERT_NE(img.LoadImageFromBytes(png), nullptr);
  EXPECT_NE(img.StreamMemory(), nullptr);
  img.ReleaseImage();
  img.ReleaseImage();
  EXPECT_EQ(img.GetImageHandle(), nullptr);
  EXPECT_EQ(img.StreamMemory(), nullptr);
}

TEST(BaseImage, GifFramesAndDelays) {
  BaseKit();
  SkinImage img;
  ASSERT_NE(img.LoadImageFromBytes(AnimatedGif()), nullptr);
  EXPECT_EQ(img.GetImageFrameCount(), 3);
  std::vector<int32_t> delays;
  ASSERT_TRUE(img.GetImageFrameDelays(delays));
  EXPECT_EQ(delays, (std::vector<int32_t>{10, 20, 30}));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(img.SelectImageFrame(i)) << i;
  // Frames are decoded from the stream while the image lives; the image goes before its memory.
  img.ReleaseImage();
  EXPECT_FALSE(img.SelectImageFrame(0));
}

TEST(BaseImage, IconsKeepPartialAlpha) {
  BaseKit();
  SkinImage img;
  HICON partial = MakeIcon(32, 128);
  ASSERT_NE(partial, nullptr);
  ASSERT_NE(img.LoadImageFromIcon(partial), nullptr);
  DestroyIcon(partial);  // the image owns a copy of the pixels
  EXPECT_EQ(img.GetImageWidth(), 16);
  uint32_t p = img.GetImagePixel(3, 4);
  EXPECT_EQ(Alpha(p), 128);
  EXPECT_EQ(Red(p), 255);
  EXPECT_EQ(img.GetImagePixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(img.IconBitmap(), nullptr);

  HICON opaque = MakeIcon(32, 255);  // alpha only 0 or 255: the system conversion
  ASSERT_NE(img.LoadImageFromIcon(opaque), nullptr);
  EXPECT_EQ(img.GetImageWidth(), 16);
  EXPECT_EQ(img.IconBitmap(), nullptr);
  DestroyIcon(opaque);
  HICON clear = MakeIcon(32, 0, 0);
  EXPECT_NE(img.LoadImageFromIcon(clear), nullptr);
  DestroyIcon(clear);
  HICON rgb = MakeIcon(24, 255);
  ASSERT_NE(img.LoadImageFromIcon(rgb), nullptr);
  EXPECT_EQ(img.GetImageHeight(), 16);
  DestroyIcon(rgb);
  EXPECT_EQ(img.LoadImageFromIcon(nullptr), nullptr);
  EXPECT_EQ(img.GetImageHandle(), nullptr);
}

TEST(BaseImage, HandlesCopiesAndBitmaps) {
  BaseKit();
  SkinImage img;
  ASSERT_NE(img.LoadImageFromBytes(CaptionSpritePng()), nullptr);
  HGLOBAL memory = img.StreamMemory();
  std::unique_ptr<SkinImage> copy = img.CopyImageObject();
  EXPECT_EQ(copy->GetImageHandle(), img.GetImageHandle());
  img.ReleaseImage();
  EXPECT_EQ(copy->GetImageWidth(), 729);  // still alive for the copy
  copy.reset();
  // SetImageHandle takes over a handle and keeps the memory of the earlier load.
  ASSERT_NE(img.LoadImageFromBytes(CaptionSpritePng()), nullptr);
  memory = img.StreamMemory();
  GpImage* clone = nullptr;
  gp::GdipCloneImage(img.GetImageHandle(), &clone);
  GpImage* previous = img.GetImageHandle();
  img.SetImageHandle(clone);
  EXPECT_EQ(img.GetImageHandle(), clone);
  EXPECT_EQ(img.StreamMemory(), memory);
  gp::GdipDisposeImage(previous);  // the caller's to dispose: SetImageHandle does not
  img.ReleaseImage();
  // Bitmaps.
  EXPECT_TRUE(img.CreateImageBitmap(7, 5));
  EXPECT_EQ(img.GetImageWidth(), 7);
  HDC screen = GetDC(nullptr);
  HBITMAP hb = CreateCompatibleBitmap(screen, 9, 4);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(img.LoadImageFromBitmap(hb), nullptr);
  EXPECT_EQ(img.GetImageHeight(), 4);
  DeleteObject(hb);
  img.RotateFlipImage(1);  // 90 degrees
  EXPECT_EQ(img.GetImageWidth(), 4);
  EXPECT_EQ(img.LoadImageFromFile("no such file.png"), nullptr);
}

// Pictures of the same bytes loaded to be shared decode once; one changed since is decoded
// afresh for the next holder, whose picture is the unchanged one; bytes that do not decode
// leave nothing held.
TEST(BaseImage, SharedLoadsDecodeOnceUntilThePictureChanges) {
  BaseKit();
  const std::vector<uint8_t>& sprite = CaptionSpritePng();
  const std::string png(sprite.begin(), sprite.end());
  SkinImage a, b, c;
  GpImage* first = a.LoadSharedImageFromBytes(png);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(b.LoadSharedImageFromBytes(png), first);
  const uint32_t pixel = b.GetImagePixel(100, 10);
  a.ReleaseImage();
  EXPECT_EQ(b.GetImageWidth(), 729);  // still held by the other holder
  b.RotateFlipImage(1);
  EXPECT_EQ(b.GetImageWidth(), 20);
  GpImage* fresh = c.LoadSharedImageFromBytes(png);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, b.GetImageHandle());
  EXPECT_EQ(c.GetImageWidth(), 729);
  EXPECT_EQ(c.GetImagePixel(100, 10), pixel);
  EXPECT_EQ(a.LoadSharedImageFromBytes(png), fresh);
  EXPECT_EQ(a.LoadSharedImageFromBytes(std::string("not a picture")), nullptr);
  EXPECT_EQ(a.GetImageHandle(), nullptr);
  EXPECT_EQ(a.LoadSharedImageFromBytes(std::string()), nullptr);
}

TEST(BaseStringFormat, OwnFormatsAndRelease) {
  BaseKit();
  SkinStringFormat fresh;
  EXPECT_EQ(fresh.GetFormatHandle(), nullptr);
  EXPECT_FALSE(fresh.SetFormatAlign(1));
  fresh.DeleteStringFormat();

  SkinStringFormat a, b;
  a.CreateTypographicFormat();
  b.CreateTypographicFormat();
  ASSERT_NE(a.GetFormatHandle(), nullptr);
  EXPECT_NE(a.GetFormatHandle(), b.GetFormatHandle());
  EXPECT_TRUE(a.SetFormatAlign(1));
  EXPECT_EQ(a.GetFormatAlign(), 1);
  EXPECT_EQ(b.GetFormatAlign(), 0);  // one object's settings never reach another's
  EXPECT_TRUE(a.SetFormatFlags(0x1000));
  INT flags = -1;
  gp::GdipGetStringFormatFlags(a.GetFormatHandle(), &flags);
  EXPECT_EQ(flags, 0x1000);
  GpStringFormat* generic = nullptr;
  gp::GdipStringFormatGetGenericTypographic(&generic);
  INT genericFlags = 0;
  gp::GdipGetStringFormatFlags(generic, &genericFlags);
  EXPECT_NE(genericFlags, 0x1000);  // GDI+'s shared format is untouched
  Gdiplus::StringAlignment genericAlign = Gdiplus::StringAlignmentFar;
  gp::GdipGetStringFormatAlign(generic, &genericAlign);
  EXPECT_EQ(genericAlign, Gdiplus::StringAlignmentNear);
  EXPECT_TRUE(a.SetFormatTrimming(3));
  EXPECT_TRUE(a.SetFormatHotkeyPrefix(1));
  std::unique_ptr<SkinStringFormat> copy = a.CopyStringFormat();
  EXPECT_NE(copy->GetFormatHandle(), a.GetFormatHandle());
  EXPECT_EQ(copy->GetFormatAlign(), 1);
  a.DeleteStringFormat();
  a.DeleteStringFormat();
  EXPECT_EQ(a.GetFormatHandle(), nullptr);
  EXPECT_EQ(copy->GetFormatAlign(), 1);
}

}  // namespace
}  // namespace kelvra::test
