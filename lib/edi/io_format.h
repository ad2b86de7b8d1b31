// io_format.h — storage formats of EDI files: the visiting interface and the format registry.
#pragma once
#include <fstream>
#include <string>

namespace EDI {

class Component;
class File;
class Folder;
class Variable;

class IOGeneric {
public:
    IOGeneric() = default;                        // a clone: registers nothing
    explicit IOGeneric(const std::string& name);  // a prototype: registered under the name
    virtual ~IOGeneric() = default;
    IOGeneric(const IOGeneric&) = delete;
    IOGeneric& operator=(const IOGeneric&) = delete;

    virtual IOGeneric* clone() const = 0;
    virtual int open(File& file);
    virtual int close();
    virtual const std::string& errorText(int code) = 0;
    virtual int readVariableDeclaration(Variable& variable) = 0;
    virtual int readFolderDeclaration(Folder& folder) = 0;
    virtual int readFileDeclaration(File& file) = 0;
    virtual int writeComponentDeclaration(const Component& component, const Variable& variable) = 0;
    virtual int writeVariableDeclaration(const Variable& variable, const std::string& name) = 0;
    virtual int writeFolderDeclaration(const Folder& folder, const std::string& name) = 0;
    virtual int writeFileDeclaration(const File& file, const std::string& name) = 0;
    virtual int readVariableData(Variable& variable) = 0;
    virtual int readFolderData(Folder& folder) = 0;
    virtual int readFileData(File& file) = 0;
    virtual int writeVariableData(const Variable& variable, const std::string& name) = 0;
    virtual int writeFolderData(const Folder& folder, const std::string& name) = 0;
    virtual int writeFileData(const File& file, const std::string& name) = 0;

    File* file() const { return m_file; }

protected:
    File* m_file = nullptr;
};

// The prototype registered under the name (exact, case-sensitive), or null.
IOGeneric* findFormat(const std::string& name);

// A placeholder format that accepts every call and stores nothing.
class IOHDF final : public IOGeneric {
public:
    IOHDF() = default;
    explicit IOHDF(const std::string& name) : IOGeneric(name) {}
    IOGeneric* clone() const override { return new IOHDF; }
    const std::string& errorText(int code) override;
    int readVariableDeclaration(Variable&) override { return 0; }
    int readFolderDeclaration(Folder&) override { return 0; }
    int readFileDeclaration(File&) override { return 0; }
    int writeComponentDeclaration(const Component&, const Variable&) override { return 0; }
    int writeVariableDeclaration(const Variable&, const std::string&) override { return 0; }
    int writeFolderDeclaration(const Folder&, const std::string&) override { return 0; }
    int writeFileDeclaration(const File&, const std::string&) override { return 0; }
    int readVariableData(Variable&) override { return 0; }
    int readFolderData(Folder&) override { return 0; }
    int readFileData(File&) override { return 0; }
    int writeVariableData(const Variable&, const std::string&) override { return 0; }
    int writeFolderData(const Folder&, const std::string&) override { return 0; }
    int writeFileData(const File&, const std::string&) override { return 0; }
    virtual int readComponentDeclaration(Component&) { return 0; }
    virtual int readComponentData(Component&) { return 0; }
    virtual int writeComponentData(const Component&, const Variable&) { return 0; }
};

}  // namespace EDI
