// A header of the GUI's link layer with one class defined in the global namespace, one in a
// namespace of its own and one in another library's namespace; the rest lies where it should or
// declares nothing.
#pragma once
#include <QObject>

class QWidget;  // another library's name, only declared

namespace Ui {
class StrayForm;
}  // namespace Ui

enum class StrayKind : int { Plain, Odd };

/* class InComment { */
inline const char* kStrayText = "class InString {";

class Stray : public QObject {
    Q_OBJECT
};

namespace strayxml {
struct StrayEntry {
    int value = 0;
};
}  // namespace strayxml

namespace zoral {
namespace values {
class Borrowed {};
}  // namespace values
}  // namespace zoral

namespace zoral {
namespace link {
struct SettledNested {};
}  // namespace link
}  // namespace zoral

namespace zoral::link {

class Settled : public QObject {
    Q_OBJECT
    struct SettledPart {
        int value = 0;
    };
};

namespace detail {
struct SettledDetail {};
}  // namespace detail

}  // namespace zoral::link
