// Names every module uses: the data base name, the edition code, and the message box's button
// sets, results and icons.
#pragma once

namespace kelvra {

// The folder of the operator table and the ini base name ("rgk").
constexpr const char* kBaseName = "rgk";
// The edition code of this system (the right list and the demonstration data depend on it).
constexpr int kEditionCode = 31;

// Message box icons.
constexpr int kIconNone = 0;
constexpr int kIconError = 16;
constexpr int kIconQuestion = 32;
constexpr int kIconWarning = 48;
constexpr int kIconInformation = 64;

// Message box button sets.
constexpr int kButtonsOk = 0;                // 确认
constexpr int kButtonsCancelOk = 1;          // 取消, 确认
constexpr int kButtonsAbortRetryIgnore = 2;  // 放弃, 重试, 忽略
constexpr int kButtonsCancelNoYes = 3;       // 取消, 否, 是
constexpr int kButtonsNoYes = 4;             // 否, 是
constexpr int kButtonsCancelRetry = 5;       // 取消, 重试

// Message box results.
constexpr int kResultOk = 0;
constexpr int kResultCancel = 1;  // also Esc and the close button
constexpr int kResultAbort = 2;
constexpr int kResultRetry = 3;
constexpr int kResultIgnore = 4;
constexpr int kResultYes = 5;
constexpr int kResultNo = 6;

}  // namespace kelvra
