#pragma once
// Files opened by wide path and conversion between the ANSI code page and
// wide text. Windows-style paths (backslashes, drive letters) are mapped to
// the file system by the host; module code never rewrites paths itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct TvFile;

enum class TvFileMode {
    ReadBinary,   // bytes as stored
    ReadText,     // CR LF and lone CR delivered as LF
    WriteText,    // created or emptied; LF written as CR LF
    WriteBinary,  // created or emptied; bytes as given
    // Written to a new temporary file beside the path, which takes the
    // file's place at TvFileCommit; closed without it, the file stays as it
    // was. A symbolic link at the path is replaced, not written through.
    ReplaceText,    // LF written as CR LF
    ReplaceBinary,  // bytes as given
};

// Why a file could not be opened.
enum class TvFileOpenError {
    None,
    CannotOpen,      // missing, not permitted, or refused by the host
    NotRegularFile,  // a directory, device or pipe: only regular files are opened
};

// Null when the file cannot be opened.
TvFile* TvFileOpen(const char16_t* path, TvFileMode mode);
// As above; on failure *error (when not null) tells why.
TvFile* TvFileOpen(const char16_t* path, TvFileMode mode, TvFileOpenError* error);
void TvFileClose(TvFile* file);

// Size in bytes of the file (found by seeking to its end); false on failure.
bool TvFileSize(TvFile* file, std::int64_t* size);
// Reads up to count bytes; returns the number read.
std::size_t TvFileRead(TvFile* file, void* buffer, std::size_t count);
// fgets: reads at most size-1 bytes, stopping after a line feed; the buffer
// is zero-terminated. Null at end of file before any byte was read.
char* TvFileGets(char* buffer, int size, TvFile* file);
// Writes bytes; returns the number written.
std::size_t TvFileWrite(TvFile* file, const void* data, std::size_t count);
// Wide text output: converted to the ANSI code page (and LF to CR LF in
// text mode). Returns false on a write error.
bool TvFilePutWide(TvFile* file, std::u16string_view text);
// Hands what was written so far on to the file system; false when it
// cannot take it (a full disk, for instance).
bool TvFileFlush(TvFile* file);
// Replace modes: hands everything written to the file system and puts the
// new file in the path's place, whole. False (the old file left as it was)
// when anything cannot be written or the file was opened otherwise.
bool TvFileCommit(TvFile* file);

// The system's ANSI code page (the stand-in's default is 1252).
std::uint32_t TvAnsiCodePage();
// Bytes of the ANSI code page to wide text; every byte gives one character.
std::u16string TvAnsiToWide(std::string_view bytes);
// Wide text to the ANSI code page; characters it cannot hold become '?'.
std::string TvWideToAnsi(std::u16string_view text);

// Conversion through a code page named by number, as the host's code-page
// functions offer it: the single-byte pages it knows, 20127 (US-ASCII),
// 65001 (UTF-8), 1200 and 1201 (UTF-16 little and big endian).
bool TvIsValidCodePage(std::uint32_t codePage);

// Status of a code-page conversion; 0 is success.
enum TvCodePageStatus : int {
    TvCodePageOk = 0,
    TvCodePageUnknown = 1,       // the host has no such code page
    TvCodePageInvalidBytes = 2,  // bytes that the page does not define (strict only)
};

// Bytes of the code page to wide text. With strict, a byte sequence that the
// page does not define fails the call and leaves text untouched; otherwise it
// becomes U+FFFD.
int TvMultiByteToWide(std::uint32_t codePage, std::string_view bytes, bool strict,
                      std::u16string* text);
// Wide text to bytes of the code page. A character the page cannot hold
// becomes '?', and *lossy (when not null) is set.
int TvWideToMultiByte(std::uint32_t codePage, std::u16string_view text, std::string* bytes,
                      bool* lossy);
