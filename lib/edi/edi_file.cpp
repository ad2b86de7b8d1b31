// edi_file.cpp — folders, variables and files: entry numbering, lifecycle and error texts.
#include "edi_file.h"

#include <ctime>

#include "io_format.h"

// ---- FolderEntry -----------------------------------------------------------------------------

EDI::FolderEntry::~FolderEntry()
{
    // file is null for an entry that was never attached to a file, and for a File itself, whose
    // destructor clears the pointer before this base destructor runs.
    if (file)
        file->unregisterEntry(*this);
}

void EDI::FolderEntry::attach(Folder& folder, std::unique_ptr<FolderEntry>* slot)
{
    // A folder that belongs to no file passes on null; the entry is then stored but keeps the
    // number -1.
    file = folder.file;
    if (file)
        file->registerEntry(*this);
    // The slot takes ownership here and destroys whatever it held before. A null slot leaves
    // ownership with the caller.
    if (slot)
        slot->reset(this);
}

// ---- Folder ----------------------------------------------------------------------------------

EDI::Folder::~Folder() { clear(); }

int EDI::Folder::writeDeclaration(const std::string* name)
{
    // Without a file or a format there is nothing to forward to, and that counts as success (0). A
    // null name reaches the format as an empty string.
    return file && file->format ? file->format->writeFolderDeclaration(*this, name ? *name : std::string()) : 0;
}

int EDI::Folder::writeData(const std::string* name)
{
    return file && file->format ? file->format->writeFolderData(*this, name ? *name : std::string()) : 0;
}

int EDI::Folder::readDeclaration(const std::string*)
{
    return file && file->format ? file->format->readFolderDeclaration(*this) : 0;
}

int EDI::Folder::readData(const std::string*) { return file && file->format ? file->format->readFolderData(*this) : 0; }

EDI::FolderEntry* EDI::Folder::find(const std::string& name) const
{
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : it->second.get();
}

// Gives null both for a missing name and for an entry that is not a Variable, as dynamic_cast
// passes null through.
EDI::Variable* EDI::Folder::findVariable(const std::string& name) const { return dynamic_cast<Variable*>(find(name)); }

int EDI::Folder::removeEntry(Entries::iterator position)
{
    if (position == entries.end())
        return errNoEntry;
    // The entry is taken out first so that its destructor runs at return, when the map no longer
    // contains its slot.
    std::unique_ptr<FolderEntry> doomed = std::move(position->second);
    entries.erase(position);
    return success;
}

int EDI::Folder::renameEntry(const std::string& oldName, const std::string& newName)
{
    return moveEntry(oldName, *this, newName);
}

// The object itself changes place, so pointers to it and its entry number stay valid. Both checks
// come before any change, which leaves the two folders untouched on failure.
int EDI::Folder::moveEntry(const std::string& oldName, Folder& other, const std::string& newName)
{
    auto it = entries.find(oldName);
    if (it == entries.end() || !it->second)
        return errNoEntry;
    // Renaming an entry to its own name ends here too, because the lookup finds the entry itself.
    // An empty slot under newName counts as free and is filled below.
    if (other.find(newName))
        return errEntryExists;
    std::unique_ptr<FolderEntry> moving = std::move(it->second);
    entries.erase(it);
    other.entries[newName] = std::move(moving);
    return success;
}

void EDI::Folder::clear()
{
    for (auto& [name, entry] : entries)
        entry.reset();
    entries.clear();
}

EDI::Variable* EDI::Folder::createVariable(const std::string& name)
{
    if (find(name))
        return nullptr;
    auto* v = new Variable;
    // entry(name) makes the slot, or reuses an empty one, and attach hands the object to it. The
    // pointer returned is therefore only borrowed and dies with the entry.
    v->attach(*this, &entry(name));
    return v;
}

EDI::Folder* EDI::Folder::createFolder(const std::string& name)
{
    if (find(name))
        return nullptr;
    auto* f = new Folder;
    f->attach(*this, &entry(name));
    return f;
}

// ---- Variable --------------------------------------------------------------------------------

EDI::Variable::~Variable() = default;

int EDI::Variable::writeDeclaration(const std::string* name)
{
    return file && file->format ? file->format->writeVariableDeclaration(*this, name ? *name : std::string()) : 0;
}

int EDI::Variable::writeData(const std::string* name)
{
    return file && file->format ? file->format->writeVariableData(*this, name ? *name : std::string()) : 0;
}

int EDI::Variable::readDeclaration(const std::string*)
{
    return file && file->format ? file->format->readVariableDeclaration(*this) : 0;
}

int EDI::Variable::readData(const std::string*)
{
    return file && file->format ? file->format->readVariableData(*this) : 0;
}

int EDI::Variable::findDomain(const std::string& name) const
{
    for (std::size_t k = 0; k < domainReferences.size(); ++k)
        if (domainReferences[k] == name)
            return static_cast<int>(k);
    return -1;
}

int EDI::Variable::renameAttribute(const std::string& oldName, const std::string& newName)
{
    auto it = attributes.find(oldName);
    if (it == attributes.end())
        return errNoAttribute;
    if (attributes.count(newName))
        return errEntryExists;
    // The value has to be moved out before the erase destroys the node holding it.
    std::string value = std::move(it->second);
    attributes.erase(it);
    attributes[newName] = std::move(value);
    return success;
}

// ---- File ------------------------------------------------------------------------------------

std::vector<EDI::File*>& EDI::fileTable()
{
    // Built on first use, so a File constructed during static initialisation already finds a
    // table.
    static std::vector<File*> table;
    return table;
}

EDI::File* EDI::fileAt(int index)
{
    const auto& table = fileTable();
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        return nullptr;
    // May still be null: a destroyed file leaves a hole while files with higher indices exist.
    return table[index];
}

EDI::File::File(std::string fileName, int openMode)
{
    // The file is the root of its own tree, so children attached to it copy this pointer. The
    // table is still empty, which makes the file itself entry 0.
    file = this;
    registerEntry(*this);
    fileTable().push_back(this);
    fileIndex = static_cast<int>(fileTable().size() - 1);
    version = "1.00.00";
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    dateTime = stamp;
    // setFormat below passes this object to the format's open, so name and mode are set before it.
    // If it fails, the file exists without a format.
    name = std::move(fileName);
    mode = openMode;
    writeOnClose = true;
    (void)setFormat("XML");
}

// The order matters. close() may write the tree, so it runs while the entries exist; clear() then
// destroys them while entryTable is still there for them to unregister from. Setting file to null
// last keeps the base destructors from calling into a File whose members are gone.
EDI::File::~File()
{
    (void)close();
    userText.clear();
    clear();
    auto& table = fileTable();
    if (fileIndex >= 0 && static_cast<std::size_t>(fileIndex) < table.size() && table[fileIndex] == this)
        table[fileIndex] = nullptr;
    // Only holes at the end are dropped, so the indices of other files never shift. With files 0,
    // 1 and 2, destroying 1 leaves a hole; destroying 2 then removes both slots, and the next file
    // gets index 1.
    while (!table.empty() && table.back() == nullptr)
        table.pop_back();
    fileIndex = -1;
    unregisterEntry(*this);
    file = nullptr;
}

int EDI::File::writeDeclaration(const std::string* n)
{
    return format ? format->writeFileDeclaration(*this, n ? *n : name) : 0;
}

int EDI::File::writeData(const std::string* n) { return format ? format->writeFileData(*this, n ? *n : name) : 0; }

int EDI::File::readDeclaration(const std::string*)
{
    // Unlike writing, which returns 0 without a format, reading then fails.
    return format ? format->readFileDeclaration(*this) : errFileNotFound;
}

int EDI::File::readData(const std::string*) { return format ? format->readFileData(*this) : errFileNotFound; }

const char* EDI::statusText(int code)
{
    switch (code) {
    case 0:
        return "success";
    case -1:
        return "internal error!";
    case -2:
        return "file not found";
    case -3:
        return "read-only file";
    case -4:
        return "write-only file";
    case -5:
        return "entry exists already";
    case -6:
        return "invalid object descriptor";
    case -9:
        return "no such variable";
    case -10:
        return "no such entry";
    case -11:
        return "no such attribute";
    case -12:
        return "no such domain";
    case -13:
        return "inconsistent variable";
    case -14:
        return "invalid references number";
    case -20:
        return "invalid name";
    case -21:
        return "invalid class";
    case -30:
        return "mismatch beetwen types";
    case -31:
        return "invalid type";
    case -32:
        return "invalid integer value";
    case -33:
        return "unsupported I/O format";
    case -34:
        return "unknown option";
    case -35:
        return "invalid value";
    default:
        return nullptr;
    }
}

std::string EDI::File::errorText(int code) const
{
    if (const char* text = statusText(code))
        return text;
    if (code >= errFormat && format)
        return format->errorText(code);
    if (code == m_closeError && code != 0)
        return m_closeErrorText;
    return "unknown error";
}

int EDI::File::setFormat(const std::string& formatName_)
{
    IOGeneric* prototype = findFormat(formatName_);
    if (!prototype)
        return errUnsupportedFormat;
    // Every file works on its own clone, so the registered prototype is not opened. The clone
    // replaces the current format only after its open succeeds, and is destroyed otherwise.
    std::unique_ptr<IOGeneric> fresh(prototype->clone());
    const int rc = fresh->open(*this);
    if (rc != 0)
        return rc;  // the previous format stays
    format = std::move(fresh);
    formatName = formatName_;
    return success;
}

int EDI::File::read()
{
    if (!(mode & modeRead))
        return errWriteOnly;
    if (!format)
        return errFileNotFound;
    // Only the declaration step is started from here; readData is not called.
    return readDeclaration(nullptr);
}

// The format is dropped even when writing fails, so a second close finds none and returns success
// without writing again.
int EDI::File::close()
{
    int result = success;
    if (format) {
        if (writeOnClose) {
            if (!(mode & modeWrite)) {
                // A file without the write bit reports this unless writeOnClose was turned off
                // beforehand.
                result = errReadOnly;
            } else {
                result = writeDeclaration(&name);
                // Data is written only after the declarations went through; otherwise the first
                // error is the one returned.
                if (result == success)
                    result = writeData(&name);
            }
        }
        // The text must be fetched before the reset below destroys the format that supplies it.
        // Shared codes such as errReadOnly (-3) lie above errFormat and are not stored.
        if (result <= errFormat) {
            m_closeError = result;
            m_closeErrorText = format->errorText(result);
        }
        format.reset();
    }
    writeOnClose = false;
    return result;
}

void EDI::File::registerEntry(FolderEntry& entry)
{
    // New entries go after the last used number; holes in the middle are not refilled. The table
    // holds plain pointers and owns nothing.
    entry.id = static_cast<int>(entryTable.size());
    entryTable.push_back(&entry);
}

void EDI::File::unregisterEntry(FolderEntry& entry)
{
    if (entry.id < 0)
        return;
    // The slot is cleared only if it really holds this entry, so another entry's number is never
    // lost.
    if (static_cast<std::size_t>(entry.id) < entryTable.size() && entryTable[entry.id] == &entry)
        entryTable[entry.id] = nullptr;
    // Trimming makes trailing numbers available again: with entries 0 to 3, removing 2 leaves a
    // hole, and removing 3 then shrinks the table to two, so the next entry gets 2.
    while (!entryTable.empty() && entryTable.back() == nullptr)
        entryTable.pop_back();
    entry.id = -1;
}

bool EDI::File::setEntryId(FolderEntry& entry, int id)
{
    if (entry.id == id)
        return true;
    if (id < 0 || id > maxEntryId)
        return false;
    if (static_cast<std::size_t>(id) < entryTable.size() && entryTable[id] && entryTable[id] != &entry)
        return false;
    // This can shrink the table, so the size is compared only afterwards. Moving the last entry
    // from 3 to 9 cuts a full table of four to three, then grows it to ten with 3 to 8 empty.
    unregisterEntry(entry);
    if (entryTable.size() <= static_cast<std::size_t>(id))
        entryTable.resize(id + 1, nullptr);
    entryTable[id] = &entry;
    entry.id = id;
    return true;
}

EDI::FolderEntry* EDI::File::entryAt(int id) const
{
    if (id < 0 || static_cast<std::size_t>(id) >= entryTable.size())
        return nullptr;
    // Null also stands for a number inside the table that no entry holds.
    return entryTable[id];
}

void EDI::File::removeUserText(std::size_t first, std::size_t end)
{
    if (first >= end || first >= userText.size())
        return;
    end = std::min(end, userText.size());
    userText.erase(userText.begin() + first, userText.begin() + end);
}

// Growing adds empty lines with the line flag off; shrinking drops lines from the end.
void EDI::File::setUserTextCount(std::size_t n) { userText.resize(n); }

void EDI::File::insertUserText(std::size_t position, const std::string& text, bool line)
{
    // A position past the end appends instead of forming an invalid iterator.
    position = std::min(position, userText.size());
    userText.insert(userText.begin() + position, UserTextLine{text, line});
}
