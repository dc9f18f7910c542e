#pragma once

// Files and folders. Failures come back as NSError values in the Cocoa domain with the file
// codes below; the user info carries the path (NSFilePathErrorKey), a sentence for people
// (NSLocalizedDescriptionKey) and the system's own error under NSUnderlyingErrorKey, which
// underlyingError() turns back into an NSError of the POSIX domain.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* NSPOSIXErrorDomain = "NSPOSIXErrorDomain";

// Codes of NSCocoaErrorDomain for files. Reading reports the 25x/26x codes, writing,
// creating, moving and removing the 4 and 5xx/6xx ones.
inline constexpr std::int64_t NSFileNoSuchFileError = 4;
inline constexpr std::int64_t NSFileReadUnknownError = 256;
inline constexpr std::int64_t NSFileReadNoPermissionError = 257;
inline constexpr std::int64_t NSFileReadInvalidFileNameError = 258;
inline constexpr std::int64_t NSFileReadNoSuchFileError = 260;
inline constexpr std::int64_t NSFileWriteUnknownError = 512;
inline constexpr std::int64_t NSFileWriteNoPermissionError = 513;
inline constexpr std::int64_t NSFileWriteInvalidFileNameError = 514;
inline constexpr std::int64_t NSFileWriteFileExistsError = 516;
inline constexpr std::int64_t NSFileWriteOutOfSpaceError = 640;
inline constexpr std::int64_t NSFileWriteVolumeReadOnlyError = 642;

enum class NSFileType { Regular, Directory, SymbolicLink, Socket, CharacterSpecial, BlockSpecial, Unknown };

struct NSFileAttributes {
    NSFileType fileType = NSFileType::Unknown;
    std::uint64_t fileSize = 0;
    Date fileModificationDate;
    // The birth time where the file system keeps one, else the earlier of the modification
    // and status-change times.
    Date fileCreationDate;
    unsigned filePosixPermissions = 0;  // the mode's permission bits, e.g. 0644
};

class NSFileManager {
public:
    static NSFileManager& defaultManager();

    // Text encodings a file can be read in; the numbers are the platform's.
    enum class TextEncoding : std::uint32_t {
        UTF8 = 4,
        ISOLatin1 = 5,
        UTF16BigEndian = 0x90000100,
        UTF16LittleEndian = 0x94000100,
        UTF32BigEndian = 0x98000100,
        UTF32LittleEndian = 0x9c000100,
    };

    // Whether anything is at the path (links followed); isDirectory tells whether it is a folder.
    bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr) const;
    // The item itself (a final link is not followed).
    std::optional<NSFileAttributes> attributesOfItemAtPath(const std::string& path, NSError* error = nullptr) const;
    // The names in the folder, hidden ones included, sorted by name (byte order); not recursive.
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path,
                                                                      NSError* error = nullptr) const;

    // Without intermediates the parent must exist (else NSFileNoSuchFileError) and nothing
    // may be at the path (else NSFileWriteFileExistsError). With them, missing parents are
    // made and an existing folder is success.
    bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories, NSError* error = nullptr) const;
    // Fails with NSFileWriteFileExistsError when something is at the destination; works
    // across file systems (copy, then remove).
    bool moveItemAtPath(const std::string& source, const std::string& destination, NSError* error = nullptr) const;
    // Folders with everything in them; links are copied as links. A failed copy leaves no
    // partial destination behind.
    bool copyItemAtPath(const std::string& source, const std::string& destination, NSError* error = nullptr) const;
    // Files, links (not their targets) and folders with everything in them.
    bool removeItemAtPath(const std::string& path, NSError* error = nullptr) const;

    // Writes the bytes atomically, replacing any file at the path. The mode is the given
    // permission bits, else the replaced file's, else 0666 less the umask.
    bool createFileAtPath(const std::string& path, const Bytes& contents,
                          std::optional<unsigned> posixPermissions = std::nullopt, NSError* error = nullptr) const;
    // Atomically: a temporary file in the same folder, flushed to disk, then renamed over the
    // path, so a crash leaves either the old file or the new one. Otherwise in place.
    bool writeData(const std::string& path, const Bytes& data, bool atomically, NSError* error = nullptr) const;
    // The text as UTF-8.
    bool writeString(const std::string& path, std::string_view text, bool atomically, NSError* error = nullptr) const;

    std::optional<Bytes> contentsAtPath(const std::string& path, NSError* error = nullptr) const;
    // The file's text as UTF-8. The encoding is read from a byte-order mark (UTF-8, UTF-16,
    // UTF-32), else UTF-8 when the bytes are valid UTF-8, else ISO Latin-1; usedEncoding
    // says which. Broken UTF-16/32 sequences become U+FFFD.
    std::optional<std::string> stringWithContentsOfFile(const std::string& path, TextEncoding* usedEncoding = nullptr,
                                                        NSError* error = nullptr) const;

    // The system's error behind one of these errors (domain NSPOSIXErrorDomain, the errno
    // value as code, the system's text as description).
    static std::optional<NSError> underlyingError(const NSError& error);

    // Called between flushing the temporary file of an atomic write and renaming it; answer
    // false to make the write fail there. Tests use it to stand for a crash; nullptr removes it.
    static void setBeforeRenameHookForTesting(std::function<bool(const std::string& temporaryPath)> hook);

private:
    NSFileManager() = default;
};
