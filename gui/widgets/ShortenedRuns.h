// ShortenedRuns.h — a text shown inside a box or a dialog's line that no run of it can widen past
// its screen: a line breaks only where the text allows it (a blank, after a slash or a hyphen), so
// a run without such a place (a long name) wider than the widest shown is shortened in its middle.
#pragma once
#include <QFontMetrics>
#include <QString>

class QWidget;

namespace zoral::widgets {

// The widest run a message box or a dialog's line of refusals shows inside itself: a box whose
// text is wider than half the screen (at most 500 pixels) wraps it at that width, of which its
// icon and margins take under a hundred pixels.
int widestRunShown(const QWidget& shownIn);

// text with every run between two places where a line may break that is wider than widest shown
// shortened in its middle ("…"); the text itself when no run is.
QString withLongRunsShortened(const QString& text, const QFontMetrics& metrics, int widest);

}  // namespace zoral::widgets
