// TransformGrammar.cpp — a recursive-descent matcher over the text's local 8-bit bytes:
//
//   expression    := term { "+" term | "-" term }
//   term          := factor { "*" factor | "/" factor | "^" factor }
//   factor        := number | "(" expression ")" | "-" factor | "+" factor | function_call | variable_name
//   function_call := name "(" expression ")"
//   variable_name := name
//   name          := (letter | "_") { letter-or-digit | "_" }
//   number        := [sign] (digits ["." [digits]] | "." digits) [("e"|"E") [sign] digits]
//
// White space is skipped before every terminal, every character test and every number, but not at
// the end of the text and not inside a number. A failed alternative or repetition returns to where
// it began; names collected inside a failed alternative stay collected (the callers rely on the
// names of half-typed texts such as "f(a").
#include "TransformGrammar.h"

#include <QByteArray>
#include <QDebug>

namespace zoral::optimisation {
namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

class Matcher {
public:
    Matcher(const QByteArray& bytes, QSet<QString>* names) : text_(bytes), names_(names) {}

    // Matches the start rule after the leading white space; true when its match ends at the end.
    bool matchesWholeExpression()
    {
        skip();
        return expression() && pos_ == text_.size();
    }
    bool matchesWholeName()
    {
        skip();
        return name() && pos_ == text_.size();
    }
    QByteArray rest() const { return text_.mid(pos_); }

private:
    void skip()
    {
        while (pos_ < text_.size() && isSpace(text_[pos_]))
            ++pos_;
    }
    bool atEnd() const { return pos_ >= text_.size(); }
    char current() const { return text_[pos_]; }

    // A terminal character, after white space.
    bool literal(char c)
    {
        skip();
        if (atEnd() || current() != c)
            return false;
        ++pos_;
        return true;
    }

    bool expression()
    {
        if (!term())
            return false;
        for (;;) {
            const int save = pos_;
            if ((literal('+') || literal('-')) && term())
                continue;
            pos_ = save;
            return true;
        }
    }

    bool term()
    {
        if (!factor())
            return false;
        for (;;) {
            const int save = pos_;
            if ((literal('*') || literal('/') || literal('^')) && factor())
                continue;
            pos_ = save;
            return true;
        }
    }

    bool factor()
    {
        const int save = pos_;
        if (number())
            return true;
        pos_ = save;
        if (literal('(') && expression() && literal(')'))
            return true;
        pos_ = save;
        if (literal('-') && factor())
            return true;
        pos_ = save;
        if (literal('+') && factor())
            return true;
        pos_ = save;
        if (name() && literal('(') && expression() && literal(')'))
            return true;
        pos_ = save;
        int first = 0;
        if (name(&first)) {
            if (names_)
                names_->insert(QString::fromLocal8Bit(text_.mid(first, pos_ - first)).toLower());
            return true;
        }
        pos_ = save;
        return false;
    }

    // A name: each character test skips white space first, so inner blanks belong to the name.
    bool name(int* first = nullptr)
    {
        skip();
        if (atEnd() || !(isLetter(current()) || current() == '_'))
            return false;
        if (first)
            *first = pos_;
        ++pos_;
        for (;;) {
            const int save = pos_;
            skip();
            if (!atEnd() && (isLetter(current()) || isDigit(current()) || current() == '_')) {
                ++pos_;
                continue;
            }
            pos_ = save;
            return true;
        }
    }

    int digits()
    {
        const int start = pos_;
        while (!atEnd() && isDigit(current()))
            ++pos_;
        return pos_ - start;
    }

    // One lexeme: white space only before it.
    bool number()
    {
        skip();
        if (!atEnd() && (current() == '+' || current() == '-'))
            ++pos_;
        if (digits() > 0) {
            if (!atEnd() && current() == '.') {
                ++pos_;
                digits();
            }
        } else {
            if (atEnd() || current() != '.')
                return false;
            ++pos_;
            if (digits() == 0)
                return false;
        }
        if (!atEnd() && (current() == 'e' || current() == 'E')) {
            ++pos_;
            if (!atEnd() && (current() == '+' || current() == '-'))
                ++pos_;
            if (digits() == 0)
                return false;
        }
        return true;
    }

    QByteArray text_;
    QSet<QString>* names_;
    int pos_ = 0;
};

}  // namespace

bool isValidExpression(const QString& text)
{
    Matcher matcher(text.toLocal8Bit(), nullptr);
    return matcher.matchesWholeExpression();
}

QSet<QString> namesInExpression(const QString& text)
{
    QSet<QString> names;
    Matcher matcher(text.toLocal8Bit(), &names);
    (void)matcher.matchesWholeExpression();  // the names read before a fault; isValidExpression judges it
    return names;
}

bool isValidVariableName(const QString& text)
{
    Matcher matcher(text.toLocal8Bit(), nullptr);
    return matcher.matchesWholeName();
}

}  // namespace zoral::optimisation
