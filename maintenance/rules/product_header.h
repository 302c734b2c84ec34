// The matrix captions of a product record (field 表头 of spk\spkc.edb): the row captions joined
// by "!", then "&", then the column captions joined by "!". The repair reads this form and the
// demonstration commission data write it, so both use these two routines.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

struct ProductHeader {
  std::vector<std::string> rows;     // J row captions
  std::vector<std::string> columns;  // K column captions
};

inline constexpr char kHeaderPartSeparator[] = "&";
inline constexpr char kHeaderCaptionSeparator[] = "!";

// A missing or empty part gives no captions.
ProductHeader ParseProductHeader(std::string_view text);
std::string ProductHeaderText(const ProductHeader& header);

}  // namespace kelvra
