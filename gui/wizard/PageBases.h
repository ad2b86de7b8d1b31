// PageBases.h — the three bases of the horn wizard's pages: a page's place in the page graph and the
// signals the wizard follows (TPageBase), the four geometric values a page contributes and the hook
// that adds its sections at Finish (TPageGeometry), and the sampled profile curve of a profile
// sub-page (TPageProfile).
#pragma once
#include "GeneratedObject.h"
#include "KavroValues.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

namespace zoral::wizard {

class Wizard;

class TPageBase : public QWidget {
    Q_OBJECT
public:
    explicit TPageBase(QWidget* parent);

    int hornType = 0;  // 0 single-depth corrugated, 1 dual-depth corrugated, 2 smooth
    bool leftForward = false;
    QList<TPageBase*> history;  // the page itself first, then the pages this one was entered from

    virtual TPageBase* nextPage() { return nullptr; }
    virtual QString title() const { return windowTitle(); }
    virtual QString description();
    virtual QString illustration() const { return illustrationFile; }
    virtual void enterPage() {}
    virtual void leavePage() {}
    virtual int pagePosition() const { return m_position; }
    virtual void setPagePosition(int position) { m_position = position; }

    void setNextPages(const QList<TPageBase*>& pages) { nextPages = pages; }
    void pushHistory(TPageBase* page) { history.append(page); }
    const QList<TPageBase*>& candidates() const { return nextPages; }
    // The wizard dialog this page was made for (null for a page made outside a wizard).
    Wizard* wizard() const;

signals:
    void notify_SubPages();
    void titleHasChanged(QString title);
    void illustrationHasChanged(QString file);
    void illustrationHasChanged(double* z, double* r, int n);
    void descriptionHasChanged(QString html);
    void pagePositionHasChanged(int position);

public slots:
    virtual void update_Page() {}

protected:
    // Title, illustration and description, in that order: what a page reports when it is shown.
    void reportPage();
    TPageBase* firstCandidate() const { return nextPages.isEmpty() ? nullptr : nextPages.first(); }
    TPageBase* candidate(int index) const
    {
        return index >= 0 && index < nextPages.size() ? nextPages[index] : nullptr;
    }

    QList<TPageBase*> nextPages;
    QString illustrationFile = ":/wizard/Resources/blank.svg";
    QString descriptionFile;

private:
    int m_position = 1;
    QWidget* m_wizard;
};

class TPageGeometry : public TPageBase {
    Q_OBJECT
public:
    explicit TPageGeometry(QWidget* parent);

    virtual zoral::link::ClassBasePtr profile() { return nullptr; }
    virtual void appendSections(const zoral::link::ClassBasePtr& /*hornSections*/) {}

    zoral::kavro::Unit inputRadius() const { return m_inputRadius; }
    void setInputRadius(const zoral::kavro::Unit& v)
    {
        m_inputRadius = v;
        m_inputRadiusSet = true;
    }
    zoral::kavro::Unit outputRadius() const { return m_outputRadius; }
    void setOutputRadius(const zoral::kavro::Unit& v)
    {
        m_outputRadius = v;
        m_outputRadiusSet = true;
    }
    zoral::kavro::Unit length() const { return m_length; }
    void setLength(const zoral::kavro::Unit& v)
    {
        m_length = v;
        m_lengthSet = true;
    }
    zoral::kavro::Unit angle() const { return m_angle; }
    void setAngle(const zoral::kavro::Unit& v)
    {
        m_angle = v;
        m_angleSet = true;
    }
    bool inputRadiusSet() const { return m_inputRadiusSet; }
    bool outputRadiusSet() const { return m_outputRadiusSet; }
    bool lengthSet() const { return m_lengthSet; }
    bool angleSet() const { return m_angleSet; }
    QString sectionType() const { return m_sectionType; }

signals:
    void profileHasChanged();

public slots:
    virtual void acknowledgeChangedProfile() {}

protected:
    // Only the framed hosts clear their flags, so that later pages look past them.
    void clearSetFlags(bool angleToo)
    {
        m_inputRadiusSet = m_outputRadiusSet = m_lengthSet = false;
        if (angleToo)
            m_angleSet = false;
    }
    QString m_sectionType;

private:
    zoral::kavro::Unit m_inputRadius{"mm", 0}, m_outputRadius{"mm", 0}, m_length{"mm", 0};
    zoral::kavro::Unit m_angle{QString(QChar(0xB0)), 0};
    bool m_inputRadiusSet = false, m_outputRadiusSet = false, m_lengthSet = false, m_angleSet = false;
};

class TPageProfile : public TPageGeometry {
    Q_OBJECT
public:
    explicit TPageProfile(QWidget* parent) : TPageGeometry(parent) {}
    virtual void sampleProfile() {}
    double* zValues() { return m_z.empty() ? nullptr : m_z.data(); }
    double* radiusValues() { return m_r.empty() ? nullptr : m_r.data(); }
    int pointCount() const { return m_pointCount; }

protected:
    // The arrays the illustration draws from in place: allocated once, never resized.
    std::vector<double> m_z, m_r;
    int m_pointCount = 25;
};

// The wizard's settings, read once per run of the program.
QString defaultLengthUnit();
QString defaultFrequencyUnit();
int significantDigits();
// A value with its unit text, as the pages show it.
QString unitText(const zoral::kavro::Unit& value);
// A length held in metres, shown in a unit.
zoral::kavro::Unit lengthValue(double metres, const QString& unit);

}  // namespace zoral::wizard
