// io_xml.h — the XML storage format of EDI files: exact writer and Expat-driven reader.
#pragma once
#include <expat.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "edi_file.h"
#include "io_format.h"
#include "multi_array.h"

namespace EDI {

class FolderEntry;

class IOXML final : public IOGeneric {
public:
    IOXML() = default;
    explicit IOXML(const std::string& name) : IOGeneric(name) {}
    ~IOXML() override;

    IOGeneric* clone() const override { return new IOXML; }
    int open(File& file) override;
    int close() override;
    const std::string& errorText(int code) override;
    int readVariableDeclaration(Variable& variable) override;
    int readFolderDeclaration(Folder& folder) override;
    int readFileDeclaration(File& file) override;
    int writeComponentDeclaration(const Component& component, const Variable& variable) override;
    int writeVariableDeclaration(const Variable& variable, const std::string& name) override;
    int writeFolderDeclaration(const Folder& folder, const std::string& name) override;
    int writeFileDeclaration(const File& file, const std::string& name) override;
    int readVariableData(Variable& variable) override;
    int readFolderData(Folder& folder) override;
    int readFileData(File& file) override;
    int writeVariableData(const Variable& variable, const std::string& name) override;
    int writeFolderData(const Folder& folder, const std::string& name) override;
    int writeFileData(const File& file, const std::string& name) override;
    virtual int readComponentDeclaration(Component& component);
    virtual int readComponentData(Component& component);
    virtual int writeComponentData(const Component& component, const Variable& variable);

    // Called by the parser's callbacks.
    enum EventKind { startTag = 0, characters = 1, endTag = 2 };
    void handleEvent(EventKind kind, const XML_Char* name, const XML_Char** atts, const char* text, int length);
    // Notes where the parser's current event ends: the next token starts there.
    void markProgress();
    // The longest token (a name, a tag with its attributes, a comment, ...) the reader takes, in
    // bytes; a longer one is refused with its place, before the parser's buffer grows past it.
    static constexpr long long kMaxToken = 32ll << 20;
    // A place in the document as the parser counts it: lines from 1, columns (characters) from 0.
    struct Place {
        unsigned long long line = 0, column = 0;
    };
    // A text of the file as a refusal shows it: one longer than `most` bytes cut there (whole
    // characters kept) and marked with "...".
    static std::string shown(std::string_view text, std::size_t most = 40);

private:
    // Where the reader is: inside which element (and so which elements may start next). An element
    // of the same name has a state of its own for each place it may stand (the Name of a Tool, of a
    // User). stateUnexpected: the last event was not expected there, and the read stops.
    enum State {
        stateUnexpected,
        stateStart,  // before the document element
        stateEdiFile,
        stateHeader,
        stateStamps,
        stateVersion,
        stateFormat,
        stateDateTime,
        stateUserText,
        stateLine,
        stateOrigin,
        stateTool,
        stateToolName,
        stateToolVersion,
        stateProject,
        stateUser,
        stateUserName,
        stateAffiliation,
        stateDeclarations,
        stateFolder,
        stateVariable,
        stateVariableSizes,
        stateDomain,
        stateVariableStructure,
        stateAttribute,
        stateComponent,
        stateComponentSizes,
        stateComponentStructure,
        stateValue,
        stateData,  // from here on the section is data
        stateDataVariable,
        stateDataComponent,
        stateDataValue,
        stateApplicationData,
        stateApplication
    };
    enum Group { groupFile, groupFolder, groupVariable, groupComponent };
    struct StackItem {
        State state;
        Group group;
        FolderEntry* entry;
        Component* component;
    };

    int parseDocument(File& file);
    bool is(const char* element) const;
    // Moves m_state on by the current start or end tag (the one table of the reader's transitions)
    // and returns the state it was in: a start tag to the state inside its element, or to
    // stateUnexpected when that element may not stand there; an end tag back to the state its start
    // tag came from. Only the transition: what an element adds to the file is its group's routine's.
    State followTag();
    // Refuses the current event: the state becomes stateUnexpected. Returns errInternal.
    int unexpected();
    int badSize();  // stops the read at a size in m_badSize that no dimension can have
    void readAttributes();
    bool numberEntry(FolderEntry& entry);
    void push(State state, Group group, FolderEntry* entry);
    void fillComponent(Component& component);
    void flushUserText(File& file);
    void pushComponent(State state, Component* component);
    void pop();
    bool tooDeep() const;
    // Folders and components nest at most this deep; deeper input is refused, not recursed into.
    static constexpr std::size_t kMaxDepth = 1000;
    long long m_lastEventEnd = 0;  // file offset where the parser's last event ended

    Place currentPlace() const;  // where the parser's current event starts
    // One Value element being read: a component's values are read whole, exactly as many as its
    // sizes declare, each a value of its type, or the file is refused.
    struct ValueBlock {
        Component* component = nullptr;
        unsigned long long declared = 0;  // values the sizes declare; 0 for a type without values
        unsigned long long read = 0;      // whole values stored
        unsigned part = 0;                // tokens of the value being read (a complex type's two)
        bool beyond = false;              // a token past the declared values came, at `extra`
        Place extra;
        // Lines of the data form hold one row (the fastest dimension) each; a damaged line is the
        // one line that does not.
        unsigned long long rowTokens = 0;  // tokens of a row; 0: the lines are not looked at
        unsigned long long line = 0, onLine = 0, lines = 0, oddLines = 0;
        Place lineStart, oddLine;
    };
    // What the reader knows of a declared component, for a refusal of its values.
    struct ComponentRecord {
        Place declared;  // its start tag
        bool valuesGiven = false;
    };
    void startValue(Component& component);
    void parseValueText(bool all);
    void endValue();
    bool takeToken(std::string_view token, Place at);
    void closeLine();
    // Refuses the file for a fault in its values at `at`, described by text. Returns false.
    bool valueFault(Place at, const std::string& text);
    // A Folder or Variable start tag refused: text names the entry and why.
    int entryFault(const std::string& text);
    // After the whole document: false (the file refused) when a component that holds values was
    // given none.
    bool allValuesGiven();
    bool sizesAfterValues(const MultiArray& variable) const;
    // "variable V" or "variable V, component 2 (name)": a block in a refusal.
    std::string variableLabel(const MultiArray& variable) const;
    std::string blockName(const Component& component) const;
    std::string tooManyDeclared(const Component* component, const MultiArray& variable,
                                const std::vector<unsigned>& sizes, unsigned long long count) const;
    Component* enclosingComponent() const;
    // success, or errFormat with the write failure set for a value no file holds.
    int writeValueElement(const Component& component, bool inlineForm);
    static bool valuesInData(const Variable& variable);

    // False (and the parse stopped) when the values declared so far, added to those already
    // declared, could not all be held by a file of this size: each stored value takes at least one
    // byte, so a larger declaration comes from a damaged or crafted file and is refused before
    // memory for it is taken.
    bool declareValues(unsigned long long count);
    ValueBlock m_block;
    Place m_textPlace;   // where m_text starts
    Place m_faultPlace;  // line 0: the parser's own place
    std::string m_faultText;
    std::unordered_map<const Component*, ComponentRecord> m_components;
    std::unordered_map<const MultiArray*, std::string> m_variableNames;
    int m_input = -1;  // the descriptor of the file being read; -1 when none is open
    unsigned long long m_fileBytes = 0, m_declaredValues = 0;
    std::ostringstream m_out;            // the document being written, put on disk whole at its end
    std::unique_ptr<FileStream> m_sink;  // or the file it is written to as it goes, when one is installed
    std::ostream* m_os = &m_out;         // where the document's text goes
    XML_Parser m_parser = nullptr;
    bool m_dataSection = false;
    State m_state = stateUnexpected;
    // Per open element, the state its end tag goes back to: a few more than the entries on m_stack,
    // which are held to kMaxDepth.
    std::vector<State> m_returnStates;
    // Why the read stopped (m_errorState), in the order of errorText's words for it; an event that
    // was not expected gives readUnexpectedStartTag plus its EventKind.
    enum ReadError {
        readNoError,
        readUnexpectedStartTag,
        readUnexpectedText,
        readUnexpectedEndTag,
        readOutOfMemory,
        readParserError,
        readTooManyValues,
        readTooDeep,
        readTokenTooLong,
        readBadSize,
        readBadValues,  // the text in m_faultText
        readBadEntry    // a folder or variable that cannot be made: the text in m_faultText
    };
    int m_errorState = readNoError;
    EventKind m_kind = startTag;
    std::string m_element;
    const XML_Char** m_atts = nullptr;
    std::string m_text;
    std::size_t m_newText = 0;  // characters the last text event added to m_text
    std::string m_attName, m_attReference, m_attClass, m_attType, m_attUnit, m_attAssociation;
    unsigned long long m_attId = 0;
    bool m_parsing = false;
    bool m_inlineValues = false;
    std::vector<StackItem> m_stack;
    std::vector<int> m_counters;
    Variable* m_currentVariable = nullptr;
    const Variable* m_lastVariable = nullptr;  // the variable opened last, in either section
    // Where a read that stopped stood, for its refusal: "variable V" while V was open, "after
    // variable V" once it was closed, empty before any variable.
    std::string m_faultVariable;
    std::unique_ptr<MultiIterator> m_values;
    unsigned m_domainCounter = 0;
    std::string* m_applicationText = nullptr;
    std::string m_errorText;
    std::string m_badSize;       // a size that no dimension can have, as the file writes it
    bool m_writeFailed = false;  // the last write did not reach the file
    std::string m_writeError;    // the file writer's text for it
};

// The namespace the writer declares for EDI documents.
extern const char* const xmlNamespace;

}  // namespace EDI
