/*
 * Splits a caption text such as "A!B&X!Y" into the rows A, B and the columns X, Y, and joins such
 * lists back into one text.
 */
#include "maintenance/rules/product_header.h"

#include "core/text/text.h"

namespace kelvra {

ProductHeader ParseProductHeader(std::string_view text) {
  ProductHeader h;
  const std::vector<std::string> parts = SplitText(text, kHeaderPartSeparator);
  if (!parts.empty()) h.rows = SplitText(parts[0], kHeaderCaptionSeparator);
  // Parts after the second are ignored; a text without "&" leaves the columns empty.
  if (parts.size() > 1) h.columns = SplitText(parts[1], kHeaderCaptionSeparator);
  return h;
}

std::string ProductHeaderText(const ProductHeader& header) {
  return JoinText(header.rows, kHeaderCaptionSeparator) + kHeaderPartSeparator +
         JoinText(header.columns, kHeaderCaptionSeparator);
}

}  // namespace kelvra
