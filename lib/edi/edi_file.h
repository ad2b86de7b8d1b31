// edi_file.h — the folder tree of an EDI file, its header, the open-file table and error codes.
#pragma once
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "multi_array.h"

namespace EDI {

class File;
class IOGeneric;

// Result codes of every library operation: 0 success, negative failures.
enum ErrorCode : int {
    success = 0,
    errInternal = -1,
    errFileNotFound = -2,
    errReadOnly = -3,
    errWriteOnly = -4,
    errEntryExists = -5,
    errInvalidDescriptor = -6,
    errCannotCreate = -7,
    errNoVariable = -9,
    errNoEntry = -10,
    errNoAttribute = -11,
    errNoDomain = -12,
    errInconsistent = -13,
    errReferences = -14,
    errNoComponent = -15,
    errInvalidName = -20,
    errInvalidClass = -21,
    errTypeMismatch = -30,
    errInvalidType = -31,
    errInvalidInteger = -32,
    errUnsupportedFormat = -33,
    errUnknownOption = -34,
    errInvalidValue = -35,
    errFormat = -1024
};

// Open modes of a file.
constexpr int modeRead = 1;
constexpr int modeWrite = 2;

// Puts a whole written document on disk under `name`. Returns 0, or a non-zero value with `error`
// naming the file and the reason; the earlier file must then be left as it was. The program installs
// its one file writer here; the library's own writes the stream in place, checking every byte.
using FileWriter = int (*)(const std::string& name, const std::string& contents, std::string& error);
void setFileWriter(FileWriter writer);
FileWriter fileWriter();

// Puts a document on disk as it is written, so that its text is never held whole: open starts the
// file `name` and gives the stream its text goes to (null, with `error` naming the file and the
// reason, when it cannot be written); finish(true) puts what was written in place, finish(false)
// drops it. Returns 0, or non-zero with `error` set; the earlier file is then left as it was, and
// so it is when the object goes before finish. The program installs a maker of these over its one
// file writer; without one, a document is built whole and handed to the FileWriter.
class FileStream {
public:
    virtual ~FileStream() = default;
    virtual std::ostream* open(const std::string& name, std::string& error) = 0;
    virtual int finish(bool keep, std::string& error) = 0;
};
using FileStreamMaker = std::unique_ptr<FileStream> (*)();
void setFileStreamMaker(FileStreamMaker maker);  // null: documents are built whole
FileStreamMaker fileStreamMaker();

class FolderEntry {
public:
    FolderEntry() = default;
    virtual ~FolderEntry();
    FolderEntry(const FolderEntry&) = delete;
    FolderEntry& operator=(const FolderEntry&) = delete;

    // Each forwards to the matching visit operation of the file's storage format.
    virtual int writeDeclaration(const std::string* name) = 0;
    virtual int writeData(const std::string* name) = 0;
    virtual int readDeclaration(const std::string* name) = 0;
    virtual int readData(const std::string* name) = 0;

    // Takes the folder's file, gets the next entry number and is stored into the slot.
    void attach(class Folder& folder, std::unique_ptr<FolderEntry>* slot);

    File* file = nullptr;
    int id = -1;  // index in the file's entry table; -1 while in none
};

class Variable;

class Folder : public FolderEntry {
public:
    Folder() = default;
    ~Folder() override;

    int writeDeclaration(const std::string* name) override;
    int writeData(const std::string* name) override;
    int readDeclaration(const std::string* name) override;
    int readData(const std::string* name) override;

    using Entries = std::map<std::string, std::unique_ptr<FolderEntry>>;
    Entries entries;  // by name, byte order; a slot may be empty

    std::unique_ptr<FolderEntry>& entry(const std::string& name) { return entries[name]; }
    Variable* findVariable(const std::string& name) const;
    FolderEntry* find(const std::string& name) const;
    int removeEntry(Entries::iterator position);
    int renameEntry(const std::string& oldName, const std::string& newName);
    int moveEntry(const std::string& oldName, Folder& other, const std::string& newName);
    void clear();

    // Creating an entry: null when the name is taken.
    Variable* createVariable(const std::string& name);
    Folder* createFolder(const std::string& name);
};

class Variable : public FolderEntry, public MultiArray {
public:
    Variable() = default;
    ~Variable() override;

    int writeDeclaration(const std::string* name) override;
    int writeData(const std::string* name) override;
    int readDeclaration(const std::string* name) override;
    int readData(const std::string* name) override;

    std::vector<std::string> domainReferences;  // storage order; may be longer than the rank
    std::string structure;
    std::map<std::string, std::string> attributes;
    std::string className;

    int findDomain(const std::string& name) const;  // first matching position, or -1
    int renameAttribute(const std::string& oldName, const std::string& newName);
};

struct UserTextLine {
    std::string text;
    bool line = false;  // written as a Line element
};

class File : public Folder {
public:
    File(std::string name, int mode);
    ~File() override;

    int writeDeclaration(const std::string* name) override;
    int writeData(const std::string* name) override;
    int readDeclaration(const std::string* name) override;
    int readData(const std::string* name) override;

    // The text of a result code; codes of the storage format's own are asked of it.
    std::string errorText(int code) const;
    int setFormat(const std::string& formatName);
    int read();
    int close();

    void registerEntry(FolderEntry& entry);
    void unregisterEntry(FolderEntry& entry);
    // Gives the entry the number id; false (nothing changed) when another entry holds that number
    // or the number cannot be addressed by a handle.
    bool setEntryId(FolderEntry& entry, int id);
    FolderEntry* entryAt(int id) const;

    void removeUserText(std::size_t first, std::size_t end);
    void setUserTextCount(std::size_t n);
    void insertUserText(std::size_t position, const std::string& text, bool line);
    std::string& applicationData(const std::string& name) { return m_applicationData[name]; }
    const std::map<std::string, std::string>& applicationTexts() const { return m_applicationData; }

    int fileIndex = -1;
    std::unique_ptr<IOGeneric> format;
    bool writeOnClose = true;
    std::string name;
    // Why the storage format did not open the file for reading: a folder, a fifo or a device ("a
    // FIFO, not a regular file"), which is never read, though it may still be written; or, for a
    // file opened only for reading, the system's reason. Empty otherwise.
    std::string openFault;
    int mode = 0;
    std::vector<FolderEntry*> entryTable;
    std::string version, formatName, dateTime, toolName, toolVersion, project, userName, affiliation;
    std::vector<UserTextLine> userText;

private:
    std::map<std::string, std::string> m_applicationData;
    // The format's text of a failed close, kept for errorText after the format object is gone.
    int m_closeError = 0;
    std::string m_closeErrorText;
};

// The text of a result code shared by every file; null for a code of a storage format or a close.
const char* statusText(int code);

// The process-wide table of open files.
std::vector<File*>& fileTable();
File* fileAt(int index);

// Largest entry number a handle can address.
constexpr int maxEntryId = 0xFFFFF;

}  // namespace EDI
