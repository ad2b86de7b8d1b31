// TError.h — the GUI's one exception type for failures a user should see or a caller must handle.
#pragma once
#include <QString>

namespace zoral::values {

// Carries the complete text to show; thrown by value, caught by reference.
class TError {
public:
    explicit TError(QString message) : message(std::move(message)) {}
    virtual ~TError() = default;
    QString message;
};

// The old horn text file could not be read.
class TParseError : public TError {
public:
    using TError::TError;
};

// The geometry factory was given a type name it has no class for.
class TUnknownTypeError : public TError {
public:
    using TError::TError;
};

}  // namespace zoral::values
