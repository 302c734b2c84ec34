// The file services: paths, whole files, files opened for positioned reads and writes, folders.
//
// Paths are GBK texts as the rest of the program builds them ("\" between the parts; "/" is
// accepted too). On Windows they go to the W functions as UTF-16 (code page 936), on POSIX to
// the system as UTF-8 with "\" turned into "/". Each platform has one file with its part
// (core/platform/*/files_*.cpp). Every change on disk asks the test seam first
// (core/files/file_seam.h).
//
// A save never leaves a file half written: WriteWholeFile and CopyFileOver write a temporary
// file in the target's folder, flush it to the disk and then replace the target in one step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// ---- path texts (GBK-aware: a "\" that is the trail byte of a character is no separator)

// True when the last character of the path is "\" or "/".
bool EndsWithSeparator(std::string_view path);
// Appends "\" unless the path already ends with a separator (an empty path stays empty).
void AddTrailingSeparator(std::string* path);
// folder + "\" + name (no doubled separator).
std::string JoinPath(std::string_view folder, std::string_view name);
// The part after the last separator, and the part before it ("" when there is none).
std::string PathFileName(std::string_view path);
std::string PathParent(std::string_view path);

// ---- tests

bool PathExists(const std::string& path);   // a file or a folder
bool IsDirectory(const std::string& path);  // an existing folder
bool IsRegularFile(const std::string& path);
// Size of a file in bytes; -1 when it is no readable file.
int64_t FileSize(const std::string& path);
// Bytes free for this program on the volume that holds the path (an existing file or folder);
// -1 when it cannot be told.
int64_t FreeSpaceAt(const std::string& path);
// True when the entry at the path (not following it) is a symbolic link, a junction or another
// reparse point.
bool IsLinkAt(const std::string& path);
// The bytes of a regular file; empty when there is none at the path or it cannot be read (for
// optional pictures and skins, where a missing file means "none").
std::string FileBytesOrEmpty(const std::string& path);

// ---- folders

// Creates the folder (its parent must exist). True when it exists afterwards.
bool MakeFolder(const std::string& path);
// Makes the folder and every missing folder above it.
bool MakeFolderPath(const std::string& path);
// Removes a folder with everything in it; true when it is gone afterwards (a missing folder too).
// A large tree is deleted by up to `threads` threads (0: as many as help, at most 8).
bool DeleteFolderTree(const std::string& path, int threads = 0);

struct FolderEntry {
  std::string name;  // GBK, without the folder
  bool isFolder = false;
  bool isLink = false;  // a symbolic link or other reparse point
  int64_t size = 0;
  int64_t modified = 0;  // last write, seconds since 1970-01-01 UTC
};
// Entries of a folder without "." and "..", sorted by name bytes; false when it cannot be read.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries);

// Windows file-name matching: "*" any run, "?" one character; as FindFirstFile does, "*.*"
// matches every name, "?" before a "." or at the end also matches nothing, ".?"/".*" at the
// end also match a name without an extension ("*.?" finds "abc" and "abc.d"), and "*." finds
// names without an extension. Letters A-Z compare without regard to case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

enum class FindWhat { kFiles, kFolders, kBoth };
// Names (without folder) matching a pattern path such as "C:\data\*.edb", sorted.
std::vector<std::string> FindFiles(const std::string& patternPath,
                                   FindWhat what = FindWhat::kFiles);

// ---- whole files

// Files larger than this are refused by ReadWholeFile unless the caller gives a larger limit.
constexpr uint64_t kMaxWholeFileSize = uint64_t{512} << 20;

// Reads the whole file. False with a reason when it is missing, no regular file, unreadable or
// larger than `limit`.
bool ReadWholeFile(const std::string& path, std::string* data, std::string* error,
                   uint64_t limit = kMaxWholeFileSize);

// Replaces the file's content through a temporary file, a flush and a replace. False with a
// reason when any step fails; the old file is then unchanged and no temporary file stays.
bool WriteWholeFile(const std::string& path, std::string_view data, std::string* error);

// ---- files

// Copies a file over the target (a file of that name is replaced). The copy goes to a temporary
// file beside the target first, so the target is either the old or the whole new file.
bool CopyFileOver(const std::string& from, const std::string& to);
// Renames a file or folder; fails when the new name exists already.
bool RenamePath(const std::string& from, const std::string& to);
// Moves a file over an existing one in one step (the temp-file-then-replace of every save).
bool ReplaceFileWith(const std::string& from, const std::string& to);
// Deletes a file; true when it is gone afterwards (a missing file too). A folder is not deleted.
bool DeleteFileAt(const std::string& path);

// Appends text at the end of a file, making the file when it is missing.
bool AppendTextToFile(const std::string& path, std::string_view text);

// A temporary name beside `path` that does not exist yet (same folder, so a rename replaces).
std::string TemporaryNameBeside(const std::string& path);

// Low level: opens a file with a stdio mode ("rb", "wb", "ab"); nullptr on failure.
std::FILE* OpenFile(const std::string& path, const char* mode);
// Pushes a written file's data to the disk before it is renamed into place.
bool FlushFileToDisk(std::FILE* f);
// Pushes the data of a file, or of every file below a folder, to the disk: content built beside
// the old under a staged name is on the disk before it is renamed into place. Where the platform
// can, one flush of the volume does it.
bool FlushTreeToDisk(const std::string& path);
// Makes the renames and removals in the folder durable (a no-op where the platform journals its
// folder entries). "" is the current folder.
void SyncFolder(const std::string& folder);

// ---- a new folder tree

// Writes below a folder that this run has just made and nothing else writes to (an unpack's
// scratch folder): every sub-folder and file is made new (an entry of that name already there,
// a link included, fails it), and where the platform allows relative to the handles of the
// folders made, so nothing is written through a link put in the place of one of them. Each
// change asks the test seam first. Sub-folders are made one thread at a time, parents first;
// once they are made, NewFile and CloseFile may run on several threads.
class NewFolderTree {
 public:
  NewFolderTree() = default;
  ~NewFolderTree();
  NewFolderTree(const NewFolderTree&) = delete;
  NewFolderTree& operator=(const NewFolderTree&) = delete;

  // The folder must exist and be no link.
  bool Open(const std::string& folder);
  // Makes the sub-folder `relative` ("rsk\照片"); its parent is the folder itself or was made
  // here before.
  bool NewSubFolder(const std::string& relative);
  // A new file opened for writing in the folder or a sub-folder made here; -1 when it cannot be
  // made. Its bytes go straight to the system (no buffer in between: the caller writes in large
  // pieces).
  intptr_t NewFile(const std::string& relative);
  // Writes all `n` bytes at the end of a file from NewFile; false when they could not all be
  // handed to the system.
  static bool WriteToFile(intptr_t file, const char* data, size_t n);
  // Closes a file from NewFile; false when its data could not all be handed to the system.
  static bool CloseFile(intptr_t file);
  // Pushes everything written below the folder to the disk.
  bool Flush();
  const std::string& Folder() const { return folder_; }

 private:
  intptr_t FolderHandle(const std::string& relative) const;
  std::string folder_;
  intptr_t root_ = -1;
  std::vector<std::pair<std::string, intptr_t>> subFolders_;  // sorted by relative path
};

// A file opened for reads and writes at offsets (the table store's pages and logs). Each write,
// resize and flush asks the test seam.
class FileHandle {
 public:
  enum class Mode { kReadOnly, kReadWrite, kCreateTruncate };
  FileHandle() = default;
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Opens a regular file; kCreateTruncate makes it or empties it.
  bool Open(const std::string& path, Mode mode);
  void Close();
  bool IsOpen() const { return handle_ != -1; }
  // Current size in bytes, or -1.
  int64_t Size() const;
  // Reads exactly `n` bytes at `offset`; false on a short read or an error.
  bool ReadAt(uint64_t offset, void* buffer, size_t n) const;
  bool WriteAt(uint64_t offset, const void* data, size_t n);
  // Cuts or grows the file to `size` bytes.
  bool Truncate(uint64_t size);
  // Pushes the file's data to the disk.
  bool Sync();

 private:
  intptr_t handle_ = -1;
  std::string path_;
};

// ---- folder copy

// Called once for every folder that CopyFolderTree enters and before every file it copies (the
// window layer lets pending window messages run there so a long copy does not freeze the
// windows). Empty: nothing runs.
void SetFolderCopyPump(std::function<void()> pump);

// Copies the files and sub-folders of `source` into `target`, recursively, replacing files of
// the same names. Both texts get a trailing "\" when they lack one. Sub-folders whose names
// begin with "." are not copied; for such a name (other than "." and "..") an empty folder is
// made. A missing source gives an empty target folder. Returns false as soon as the target folder
// cannot be made or a file cannot be copied, true when the whole tree was copied.
bool CopyFolderTree(std::string& source, std::string& target);

// The same tree for content that is never written afterwards (a copy kept aside, data swapped
// in whole): each file becomes a second name of the source file where the volume allows it
// (no bytes copied), a copy otherwise. A file of the result must never be written in place
// while its source is still used: it is the same file.
bool LinkFolderTree(std::string& source, std::string& target);

// ---- the Windows folder

// The folder that "a path without \" refers to: by default the Windows folder (the system's
// own on Windows; elsewhere $KELVRA_WINDOWS_DIR, else the current folder), with blanks trimmed.
// SetWindowsFolder replaces it for the rest of the run ("" restores the default); tests use it.
std::string WindowsFolder();
void SetWindowsFolder(std::string_view folder);

// The path rule of the ini services: a path with no "\" names that file in WindowsFolder().
std::string ResolveIniPath(std::string_view path);

}  // namespace kelvra
