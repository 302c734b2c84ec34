// The texts every print of the program tells when it did not go through (GBK), shared by the
// report prints and the card prints so that a failure reads the same wherever it happened.
#pragma once
#include <string>

namespace kelvra {

inline constexpr const char* kPrintFailurePrefix = "打印失败：";
inline constexpr const char* kNoPrinterText = "打印失败：没有可用的打印机";
inline constexpr const char* kPrintRefusedText = "打印失败：打印机没有接受打印任务";
// The title of the message box that tells a failed print.
inline constexpr const char* kPrintFailureTitle = "提示：";

// The printing step the driver refused and its error code: "StartDoc 出错（错误码 5）".
inline std::string PrintStepFailure(const char* step, unsigned long code) {
  return std::string(step) + " 出错（错误码 " + std::to_string(code) + "）";
}

}  // namespace kelvra
