/*
 * Edits an enciphered text file by lines in memory. Open deciphers the whole file into content_,
 * the line methods read and change it at pos_, and Save or Close enciphers it whole again. The
 * modified_ mark set by the editing methods decides whether Close writes at all.
 */
#include "core/crypto/secure_file.h"

#include "core/crypto/cipher.h"
#include "core/files/files.h"

namespace kelvra {

bool LineBuffer::ReadLine(std::string* line) {
  line->clear();
  if (AtEnd()) return false;
  const size_t lf = content_.find('\n', pos_);
  size_t end = lf == std::string::npos ? content_.size() : lf;
  const size_t next = lf == std::string::npos ? content_.size() : lf + 1;
  // Accepts both line endings: from "a\r\nb" the first call gives "a" and moves to byte 3. The end
  // > pos_ test keeps an empty line from looking at a byte before the position.
  if (end > pos_ && content_[end - 1] == '\r') --end;
  line->assign(content_, pos_, end - pos_);
  pos_ = next;
  return true;
}

void LineBuffer::InsertLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  content_.insert(pos_, line);
  // The position moves past the new line, so successive inserts stay in call order and the next
  // read gives the line that followed.
  pos_ += line.size();
  modified_ = true;
}

void LineBuffer::DeleteBytes(size_t count) {
  if (pos_ >= content_.size() || count == 0) return;
  // The count is in bytes and must include the line ending to remove a full line; erase stops at
  // the end of the content.
  content_.erase(pos_, count);
  modified_ = true;
}

bool ReadSecureFile(const std::string& path, std::string_view password, std::string* content,
                    std::string* error) {
  content->clear();
  std::string raw;
  if (!ReadWholeFile(path, &raw, error)) return false;
  if (raw.empty()) return true;  // an empty file holds no lines
  std::string why;
  if (!DecryptBytes(raw, password, content, &why)) {
    if (error) *error = why + ": " + path;
    return false;
  }
  return true;
}

bool WriteSecureFile(const std::string& path, std::string_view password, std::string_view content,
                     std::string* error) {
  std::string raw;
  if (!EncryptBytes(content, password, &raw)) {
    if (error) *error = "加密失败: " + path;
    return false;
  }
  return WriteWholeFile(path, raw, error);
}

// An error has nowhere to go here, so a caller that must know whether its changes were written
// calls Close itself.
SecureFile::~SecureFile() { Close(nullptr); }

bool SecureFile::Open(const std::string& path, Mode mode, std::string_view password,
                      std::string* error) {
  Close(nullptr);
  content_.clear();
  pos_ = 0;
  modified_ = false;
  // A missing file is created at once with enciphered empty content, so an unwritable path fails
  // here and not at the first save.
  if (mode == kReadWrite && !IsRegularFile(path)) {
    if (!WriteSecureFile(path, password, "", error)) return false;
  } else if (!ReadSecureFile(path, password, &content_, error)) {
    return false;
  }
  path_ = path;
  password_.assign(password);
  mode_ = mode;
  // Set last: after a failed open the object counts as closed and Close writes nothing.
  open_ = true;
  return true;
}

bool SecureFile::Save(std::string* error) {
  return WriteSecureFile(path_, password_, content_, error);
}

bool SecureFile::Close(std::string* error) {
  if (!open_) return true;
  bool ok = true;
  // Must come before the wipes below, since Save needs both the password and the content.
  if (mode_ == kReadWrite && modified_) ok = Save(error);
  open_ = false;
  WipeText(&password_);
  WipeText(&content_);
  pos_ = 0;
  modified_ = false;
  return ok;
}

}  // namespace kelvra
