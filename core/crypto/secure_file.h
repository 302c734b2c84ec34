// The password-protected file service: a text file kept enciphered on disk (core/crypto/cipher.h)
// and edited line by line in memory.
//
// Open deciphers the whole file into memory; reading, moving, inserting and deleting work on
// that copy; Close enciphers it and writes it back through a temporary file and a replace, so
// a crash never leaves a half-written file. A file opened with another password than the one
// it was written with, or a damaged file, does not open.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kelvra {

// Lines of text in memory with a current byte position. Lines end with CR LF; a lone LF and a
// last line without an end are read as lines too.
class LineBuffer {
 public:
  LineBuffer() = default;
  explicit LineBuffer(std::string content) : content_(std::move(content)) {}

  // True once every line has been read (the position is at the end).
  bool AtEnd() const { return pos_ >= content_.size(); }
  // The next line without its line end; false at the end.
  bool ReadLine(std::string* line);
  // Byte offset of the next line from the start.
  size_t Position() const { return pos_; }
  // Moves to a byte offset (clamped to the end).
  void Seek(size_t pos) { pos_ = pos < content_.size() ? pos : content_.size(); }
  void SeekEnd() { pos_ = content_.size(); }
  // Writes text + CR LF at the position, moving the rest back; the position ends after it.
  void InsertLine(std::string_view text);
  // Removes up to `count` bytes at the position, moving the rest forward.
  void DeleteBytes(size_t count);

  const std::string& Content() const { return content_; }
  bool Modified() const { return modified_; }

 protected:
  std::string content_;
  size_t pos_ = 0;
  bool modified_ = false;
};

class SecureFile : public LineBuffer {
 public:
  enum Mode { kRead = 1, kReadWrite = 6 };

  SecureFile() = default;
  SecureFile(const SecureFile&) = delete;
  SecureFile& operator=(const SecureFile&) = delete;
  ~SecureFile();  // closes, writing back changes

  // kRead opens an existing file; kReadWrite also creates it, empty, when it is missing.
  // False with a reason when the file is missing (kRead), cannot be read or created, is damaged
  // or was written with another password.
  bool Open(const std::string& path, Mode mode, std::string_view password, std::string* error);
  bool IsOpen() const { return open_; }
  // Ends the work on the file; in kReadWrite mode writes it back when it was changed. False when
  // writing back failed (the file on disk is then the one from before).
  bool Close(std::string* error = nullptr);

 private:
  bool Save(std::string* error);

  std::string path_;
  std::string password_;
  Mode mode_ = kRead;
  bool open_ = false;
};

// Whole-file helpers over the same on-disk form.
bool ReadSecureFile(const std::string& path, std::string_view password, std::string* content,
                    std::string* error);
bool WriteSecureFile(const std::string& path, std::string_view password, std::string_view content,
                     std::string* error);

}  // namespace kelvra
