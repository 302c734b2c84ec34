// The size and table scale of a card window, kept in the layout ini under the window's caption.
#pragma once
#include <string>
#include <string_view>

namespace kelvra::personnel {

inline constexpr int kMinWindowSide = 10;
inline constexpr int kMaxWindowSide = 10000;
inline constexpr int kMinScale = 10;
inline constexpr int kMaxScale = 400;  // the card table shows 10 to 400 per cent

struct CardWindowSize {
  int width = 800;
  int height = 600;
  int scale = 136;
};

// A box's text as a whole number within the range; false when it is none.
bool ReadWholeNumber(std::string_view text, int low, int high, int* value);

// The stored size; a stored value outside its range gives its default.
CardWindowSize LoadCardWindowSize(const std::string& iniPath, std::string_view caption);
// "" when the three texts can be saved, else the message the user sees.
std::string CheckCardWindowSize(std::string_view width, std::string_view height,
                                std::string_view scale);
// Writes the three keys; false when the ini cannot be written.
bool SaveCardWindowSize(const std::string& iniPath, std::string_view caption,
                        const CardWindowSize& size);

}  // namespace kelvra::personnel
