// edi_types.h — the element types of EDI values: registry, element storage and value text.
#pragma once
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace EDI {

class MultiIterator;

// Registry indices of the twelve element types; the flat interface passes component types so.
enum TypeIndex : int {
    typeVoid = 0,
    typeBool = 1,
    typeChar = 2,
    typeString = 3,
    typeShort = 4,
    typeInt = 5,
    typeLong = 6,
    typeFloat = 7,
    typeDouble = 8,
    typeComplex = 9,
    typeDcomplex = 10,
    typeStructure = 11
};

// One element type. Each exists once per process and is registered by name and index.
class Type {
public:
    Type(std::string name, int requestedIndex, bool objectElements, unsigned size);
    virtual ~Type();
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    const std::string& name() const { return m_name; }
    unsigned size() const { return m_size; }  // bytes of one element; 0 without storage
    int index() const { return m_index; }
    bool objectElements() const { return m_objectElements; }  // elements must be copied by copy()

    static Type* byIndex(int index);               // null for an empty or missing slot
    static Type* byName(const std::string& name);  // exact, case-sensitive; null when none

    // Marks how much of a buffer of value text holds complete values: stores NUL just before the
    // returned position (the length is kept) and returns it, or -1 when nothing is complete yet.
    virtual int splitText(std::string& text) const;
    // count > 0: parses up to count values into the iterator's elements, advancing it; returns the
    // number stored. count == 0: parses one value into the current element without advancing and
    // returns the characters consumed. text[length] must be readable (a terminator).
    virtual int readValues(const char* text, int length, MultiIterator& it, unsigned count, int byteOffset) const = 0;
    // Writes count consecutive elements, each after one blank; returns the number written. It stops
    // at a stream failure and before a value no file holds (nan or an infinity), which is not written.
    virtual unsigned writeValues(std::ostream& os, const void* first, unsigned count) const = 0;

    // How one token of a file's value text fits the type. A token is a run of characters between
    // white space, or a string value with its quotes.
    enum class TokenFit { value, notAValue, outOfRange };
    // Reads the whole token as part `part` of one value (the complex types: 0 the real part, 1 the
    // imaginary part; every other type has one part) into *element, which may be null (a check
    // only). Nothing is stored unless the token fits. Void and structure hold no values.
    virtual TokenFit readToken(std::string_view token, void* element, unsigned part) const;
    // Tokens of one value: 2 for the complex types, 0 for void and structure, else 1.
    virtual unsigned tokensPerValue() const { return 0; }
    // The values a token may hold, as a refusal names them ("-32768 to 32767").
    virtual std::string valueRange() const { return {}; }
    // A new block of n elements (zeroed); null for void and structure. Throws std::bad_alloc when
    // memory is exhausted, n * size overflows or the block exceeds the allocation limit.
    virtual void* allocate(std::size_t n) const = 0;
    virtual void release(void* block, std::size_t n) const = 0;
    // Copies n elements; overlapping ranges are allowed.
    virtual void copy(void* dst, const void* src, std::size_t n) const;
    virtual bool less(const void* a, const void* b) const = 0;

private:
    std::string m_name;
    unsigned m_size;
    int m_index = -1;
    bool m_objectElements;
};

// Creates the twelve singletons (also done at start-up); returns the type of an index 0..11.
Type& typeInstance(TypeIndex index);

// Largest element block one allocation may take, in bytes (default: no limit). A reader of
// untrusted files lowers it so that a file cannot ask for more memory than the caller allows.
void setAllocationLimit(std::size_t bytes);
std::size_t allocationLimit();

}  // namespace EDI

namespace EDI {

// Element kinds of the intrinsic types (tags; the element held in memory is Kind::element).
struct KindVoid;
struct KindBool;
struct KindChar;
struct KindString;
struct KindShort;
struct KindInt;
struct KindLong;
struct KindFloat;
struct KindDouble;
struct KindComplex;
struct KindDcomplex;

template <class Kind>
class TypeIntrinsic final : public Type {
public:
    static TypeIntrinsic& instance();
    int splitText(std::string& text) const override;
    int readValues(const char* text, int length, MultiIterator& it, unsigned count, int byteOffset) const override;
    unsigned writeValues(std::ostream& os, const void* first, unsigned count) const override;
    TokenFit readToken(std::string_view token, void* element, unsigned part) const override;
    unsigned tokensPerValue() const override;
    std::string valueRange() const override;
    void* allocate(std::size_t n) const override;
    void release(void* block, std::size_t n) const override;
    void copy(void* dst, const void* src, std::size_t n) const override;
    bool less(const void* a, const void* b) const override;

private:
    TypeIntrinsic();
};

// "structure": groups member components and holds no values itself.
class TypeAggregate final : public Type {
public:
    static TypeAggregate& instance();
    int readValues(const char* text, int length, MultiIterator& it, unsigned count, int byteOffset) const override;
    unsigned writeValues(std::ostream& os, const void* first, unsigned count) const override;
    void* allocate(std::size_t n) const override;
    void release(void* block, std::size_t n) const override;
    bool less(const void* a, const void* b) const override;

private:
    TypeAggregate();
};

}  // namespace EDI
