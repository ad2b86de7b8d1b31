// ActionTable.h — every action of the main window declared once: its id, object name, text, keys,
// icon, flags, tool tip, place in the menus and toolbars and the controller that connects it; the
// form's menus and separators; and the compile-time checks that the table is whole.
#pragma once
#include <QHashFunctions>

#include <cstddef>
#include <cstdint>

namespace zoral::app {

// One per action of the form, in creation order (the order of kActionRows).
enum class ActionId : std::uint8_t {
    Quit,
    New,
    Load,
    Close_Project,
    Save,
    SaveAs,
    Import_geometry,
    ImportZORAL,
    ExportZORAL,
    Export_Cad,
    Export_Bitmap,
    Export_SVG,
    MySeparator,
    Undo,
    Redo,
    Copy,
    Paste,
    Delete,
    SelectAll,
    Select_none,
    Zoom_all,
    Zoom_in,
    Zoom_out,
    Zoom_selection,
    Grid,
    Segmented,
    View3D,
    Properties,
    Create_Horn,
    Smooth_section,
    Single_depth_section,
    Dual_depth_section,
    Step_Section,
    Wave_Guide,
    Axial_Corrugations,
    Mode_converter,
    Add_exterior,
    Create_Exterior,
    Remove_exterior,
    Import_Subreflector,
    Add_Subreflector,
    Create_Subreflector,
    Remove_Subreflector,
    SelectHorn,
    Zoom_region,
    Pan,
    Select,
    SetFocusMain,
    InsertModules,
    Open,
    Close,
    Recent_Projects,
    SerializeSettings,
    Tools,
    Project,
    InsertSection,
    Analyse_horn,
    Analyse_Tolerances,
    Optimise,
    Help,
    Check_for_Updates,
    About,
    Export_SWE,
    Count
};
constexpr std::size_t kActionCount = static_cast<std::size_t>(ActionId::Count);
inline uint qHash(ActionId id, uint seed = 0) { return ::qHash(static_cast<uint>(id), seed); }

// The form's menus, in creation order; None: a place in no menu.
enum class MenuId : std::uint8_t {
    None,
    Help,
    Analysis,
    Project,
    View,
    Edit,
    Window,
    Tools,
    File,
    Recent,
    Export,
    Import
};
constexpr std::size_t kMenuCount = 12;  // None included
enum class ToolBarId : std::uint8_t { None, Project, Tools, Analysis };
constexpr std::size_t kToolBarCount = 4;  // None included

// Who connects the action's triggered or toggled signal; None: nothing does.
enum class ActionOwner : std::uint8_t {
    None,
    MainWindow,     // ZoralGUI
    GeometryPage,   // GeometryPageController: views, mouse modes, exports of the drawing, groups
    GeometryEdit,   // GeometryEditController: sections, wizard, imports, clipboard, exterior
    AnalysisSetup,  // AnalysisSetupController
    Optimisation,   // OptimisationPagesController
    Results,        // ResultsPageController
};

enum ActionFlag : unsigned {
    kCheckable = 1,
    kChecked = 2,       // with kCheckable
    kDisabled = 4,      // disabled from the start
    kEmptyIcon = 8,     // an empty icon set explicitly
    kSeparatorRow = 16  // a separator that keeps an object name, for entries inserted before it
};

// One action of the form; where it is shown is said by the menu and toolbar lists below.
struct ActionRow {
    ActionId id;
    const char* name;      // object name
    const char* text;      // translated in the context "MainWindow"
    const char* shortcut;  // "" none
    const char* icon;      // resource path, "" none
    unsigned flags;
    const char* toolTip;  // "" Qt's default, made from the text
    ActionOwner owner;
};

// One entry of a menu: an action, a sub-menu or a separator.
struct MenuEntry {
    enum Kind : std::uint8_t { Action, SubMenu, Separator } kind;
    ActionId action;  // Action
    MenuId menu;      // SubMenu
};
constexpr MenuEntry actionEntry(ActionId id) { return {MenuEntry::Action, id, MenuId::None}; }
constexpr MenuEntry subMenuEntry(MenuId id) { return {MenuEntry::SubMenu, ActionId::Count, id}; }
constexpr MenuEntry kSeparator{MenuEntry::Separator, ActionId::Count, MenuId::None};

// A run of table entries: a menu's entries or a toolbar's actions.
template <class T>
struct Entries {
    const T* first = nullptr;
    std::size_t count = 0;
    constexpr const T* begin() const { return first; }
    constexpr const T* end() const { return first + count; }
};
template <class T, std::size_t N>
constexpr Entries<T> entriesOf(const T (&list)[N])
{
    return {list, N};
}

namespace table_rows {
using M = MenuId;
using T = ToolBarId;
using O = ActionOwner;
using A = ActionId;

// Every action of the form. A row that no menu or toolbar below lists is created but placed
// nowhere, so that no one can trigger it.
constexpr ActionRow kActionRows[] = {
    {A::Quit, "actionQuit", "E&xit", "Ctrl+Q", "", 0, "Quits the application", O::MainWindow},
    {A::New, "actionNew", "&New", "", ":/icons/Resources/document-new.png", 0, "", O::MainWindow},
    {A::Load, "actionLoad", "&Open Project", "Ctrl+O", "", 0, "", O::MainWindow},
    {A::Close_Project, "actionClose_Project", "Close Project", "", "", 0, "", O::MainWindow},
    {A::Save, "actionSave", "&Save Project", "Ctrl+S", ":/icons/Resources/filesave.png", 0, "", O::MainWindow},
    {A::SaveAs, "actionSaveAs", "Save Project &As", "", "", kEmptyIcon, "", O::MainWindow},
    {A::Import_geometry, "actionImport_geometry", "Horn &Geometry", "", "", 0, "", O::GeometryEdit},
    {A::ImportZORAL, "actionImportZORAL", "&Legacy ZORAL Geometry", "", "", 0, "Import a ZORAL file (.inp)",
     O::GeometryEdit},
    {A::ExportZORAL, "actionExportZORAL", "exportZORAL", "", "", 0, "Export a ZORAL file (.inp)", O::None},
    {A::Export_Cad, "actionExport_Cad", "Export &CAD", "", "", 0, "", O::GeometryPage},
    {A::Export_Bitmap, "actionExport_Bitmap", "Export &Bitmap", "", "", 0, "", O::GeometryPage},
    {A::Export_SVG, "actionExport_SVG", "Export &SVG", "", "", 0, "", O::GeometryPage},
    // The project's Undo and Redo are inserted before this separator.
    {A::MySeparator, "actionMySeparator", "", "", "", kSeparatorRow, "", O::None},
    {A::Undo, "actionUndo", "&Undo", "", ":/icons/Resources/edit-undo.png", 0, "", O::None},
    {A::Redo, "actionRedo", "&Redo", "", ":/icons/Resources/edit-redo.png", 0, "", O::None},
    {A::Copy, "actionCopy", "&Copy", "Ctrl+C", ":/icons/Resources/edit-copy.png", 0, "", O::GeometryEdit},
    {A::Paste, "actionPaste", "&Paste", "Ctrl+V", ":/icons/Resources/editpaste.png", 0, "", O::GeometryEdit},
    {A::Delete, "actionDelete", "&Delete", "Del", "", 0, "", O::GeometryEdit},
    {A::SelectAll, "actionSelectAll", "Select &All", "Ctrl+A", "", 0, "", O::GeometryPage},
    {A::Select_none, "actionSelect_none", "Select Non&e", "", "", 0, "", O::GeometryPage},
    {A::Zoom_all, "actionZoom_all", "Zoom &All", "", ":/icons/Resources/zoom_extends.png", 0, "", O::GeometryPage},
    {A::Zoom_in, "actionZoom_in", "Zoom &In", "+", "", 0, "", O::GeometryPage},
    {A::Zoom_out, "actionZoom_out", "Zoom &Out", "-", "", 0, "", O::GeometryPage},
    {A::Zoom_selection, "actionZoom_selection", "Zoom &Selection", "", "", 0, "", O::GeometryPage},
    {A::Grid, "actionGrid", "&Grid", "Ctrl+G", "", kCheckable, "", O::GeometryPage},
    // Disabled by the main window, nothing connected.
    {A::Segmented, "actionSegmented", "Seg&mented", "", "", kCheckable, "", O::None},
    {A::View3D, "action3D", "&3D", "", ":/icons/Resources/3d_icon.png", 0, "", O::GeometryPage},
    {A::Properties, "actionProperties", "&Properties...", "", ":/icons/Resources/properties.png", 0, "", O::MainWindow},
    {A::Create_Horn, "action_Create_Horn", "Horn &Wizard...", "", "", 0, "", O::GeometryEdit},
    {A::Smooth_section, "actionSmooth_section", "&Smooth Section...", "", "", 0, "", O::GeometryEdit},
    {A::Single_depth_section, "actionSingle_depth_section", "S&ingle Depth Section...", "", "", 0, "", O::GeometryEdit},
    {A::Dual_depth_section, "actionDual_depth_section", "D&ual Depth Section...", "", "", 0, "", O::GeometryEdit},
    {A::Step_Section, "actionStep_Section", "Section S&tep", "", "", 0, "", O::GeometryEdit},
    {A::Wave_Guide, "actionWave_Guide", "Wave &Guide", "", "", 0, "", O::GeometryEdit},
    {A::Axial_Corrugations, "actionAxial_Corrugations", "Axia&l Corrugations", "", "", 0, "", O::GeometryEdit},
    {A::Mode_converter, "actionMode_converter", "Section with &Mode Converter...", "", "", 0, "", O::GeometryEdit},
    {A::Add_exterior, "actionAdd_exterior", "&Add Exterior", "", "", 0, "", O::GeometryEdit},
    {A::Create_Exterior, "actionCreate_Exterior", "Create E&xterior", "", ":/icons/Resources/Pen_24_n_p.png",
     kCheckable, "", O::GeometryEdit},
    {A::Remove_exterior, "actionRemove_exterior", "&Remove Exterior", "", "", 0, "", O::GeometryEdit},
    {A::Import_Subreflector, "actionImport_Subreflector", "Import Su&breflector...", "", "", 0, "", O::GeometryEdit},
    {A::Add_Subreflector, "actionAdd_Subreflector", "Add Subre&flector", "", "", 0, "", O::GeometryEdit},
    {A::Create_Subreflector, "actionCreate_Subreflector", "&Create Subreflector", "", "", kCheckable, "",
     O::GeometryEdit},
    {A::Remove_Subreflector, "actionRemove_Subreflector", "R&emove Subreflector", "", "", 0, "", O::GeometryEdit},
    {A::SelectHorn, "actionSelectHorn", "Select &Horn", "", ":/icons/Resources/select.png", kCheckable | kChecked, "",
     O::GeometryPage},
    {A::Zoom_region, "actionZoom_region", "&Zoom Region", "", ":/icons/Resources/zoom-selection.png", kCheckable, "",
     O::GeometryPage},
    {A::Pan, "actionPan", "&Pan", "", ":/icons/Resources/move2.png", kCheckable, "", O::GeometryPage},
    // Created but placed nowhere: the main window connects Select, Open and Close all the same.
    {A::Select, "actionSelect", "Se&lect", "", "", kCheckable | kEmptyIcon, "", O::GeometryPage},
    {A::SetFocusMain, "actionSetFocusMain", "SetFocusMain", "Esc", "", 0, "", O::None},
    {A::InsertModules, "actionInsertModules", "InsertModules", "", "", kDisabled, "", O::None},
    {A::Open, "actionOpen", "open", "", ":/icons/Resources/start-selectproject.png", 0, "", O::GeometryPage},
    {A::Close, "actionClose", "close", "", "", 0, "", O::GeometryPage},
    {A::Recent_Projects, "actionRecent_Projects", "Recent Projects", "", "", 0, "", O::None},
    {A::SerializeSettings, "actionSerializeSettings", "serilalize settings", "", "", 0, "", O::None},
    {A::Tools, "actionTools", "Tools", "", "", 0, "", O::None},
    {A::Project, "actionProject", "Project", "", "", 0, "", O::None},
    {A::InsertSection, "actionInsertSection", "InsertSection", "", "", 0, "", O::None},
    {A::Analyse_horn, "actionAnalyse_horn", "&Analyse Horn...", "",
     ":/fancyactionbar/images/Forward_or_Next_24_n_p.png", 0, "", O::AnalysisSetup},
    {A::Analyse_Tolerances, "actionAnalyse_Tolerances", "Analyse &Tolerances", "", "", 0, "", O::AnalysisSetup},
    {A::Optimise, "actionOptimise", "Optimise...", "", ":/fancyactionbar/images/Fast_Forward_24_n_p.png", 0, "",
     O::Optimisation},
    {A::Help, "actionHelp", "&User Guide", "", "", 0, "", O::MainWindow},
    {A::Check_for_Updates, "actionCheck_for_Updates", "Check for &Updates", "", ":/icons/Resources/update-check.png", 0,
     "", O::MainWindow},
    {A::About, "actionAbout", "&About ZORAL", "", "", 0, "", O::MainWindow},
    {A::Export_SWE, "actionExport_SWE", "Export SWE", "", "", 0, "", O::Results},
};

// Each menu's entries, top to bottom: an entry's position is its place in the list, so inserting
// one moves every later entry without renumbering anything.
constexpr MenuEntry kFileMenu[] = {
    actionEntry(A::New),
    actionEntry(A::Load),
    subMenuEntry(M::Recent),
    kSeparator,
    actionEntry(A::Close_Project),
    kSeparator,
    actionEntry(A::Save),
    actionEntry(A::SaveAs),
    kSeparator,
    subMenuEntry(M::Import),
    subMenuEntry(M::Export),
    kSeparator,
    actionEntry(A::Quit),
};
constexpr MenuEntry kImportMenu[] = {actionEntry(A::Import_geometry), actionEntry(A::ImportZORAL)};
constexpr MenuEntry kExportMenu[] = {actionEntry(A::Export_Cad), actionEntry(A::Export_Bitmap),
                                     actionEntry(A::Export_SVG), actionEntry(A::Export_SWE)};
// The project's Undo and Redo are inserted before MySeparator.
constexpr MenuEntry kEditMenu[] = {
    actionEntry(A::MySeparator), actionEntry(A::Copy), actionEntry(A::Paste),
    actionEntry(A::Delete),      kSeparator,           actionEntry(A::SelectAll),
    actionEntry(A::Select_none), kSeparator,
};
constexpr MenuEntry kViewMenu[] = {
    actionEntry(A::Zoom_all), actionEntry(A::Zoom_in),   actionEntry(A::Zoom_out), actionEntry(A::Zoom_selection),
    actionEntry(A::Grid),     actionEntry(A::Segmented), actionEntry(A::View3D),
};
constexpr MenuEntry kProjectMenu[] = {actionEntry(A::Properties)};
constexpr MenuEntry kToolsMenu[] = {
    actionEntry(A::Create_Horn),
    kSeparator,
    actionEntry(A::Smooth_section),
    actionEntry(A::Single_depth_section),
    actionEntry(A::Dual_depth_section),
    actionEntry(A::Step_Section),
    actionEntry(A::Wave_Guide),
    actionEntry(A::Axial_Corrugations),
    kSeparator,
    actionEntry(A::Mode_converter),
    kSeparator,
    actionEntry(A::Add_exterior),
    actionEntry(A::Create_Exterior),
    actionEntry(A::Remove_exterior),
    kSeparator,
    actionEntry(A::Import_Subreflector),
    actionEntry(A::Add_Subreflector),
    actionEntry(A::Create_Subreflector),
    actionEntry(A::Remove_Subreflector),
    kSeparator,
    actionEntry(A::SelectHorn),
    actionEntry(A::Zoom_region),
    actionEntry(A::Pan),
    kSeparator,
};
constexpr MenuEntry kAnalysisMenu[] = {actionEntry(A::Analyse_horn), actionEntry(A::Analyse_Tolerances),
                                       actionEntry(A::Optimise)};
constexpr MenuEntry kHelpMenu[] = {actionEntry(A::Help), actionEntry(A::Check_for_Updates), actionEntry(A::About)};

// A menu of the form with its entries; filled at run time when it has none.
struct MenuRow {
    MenuId id;
    const char* name;
    const char* title;
    Entries<MenuEntry> entries;
};

// In creation order. A sub-menu is created after the menu that holds it.
constexpr MenuRow kMenuRows[] = {
    {M::Help, "menu_Help", "&Help", entriesOf(kHelpMenu)},
    {M::Analysis, "menuAnalysis", "&Analysis", entriesOf(kAnalysisMenu)},
    {M::Project, "menuProject", "&Project", entriesOf(kProjectMenu)},
    {M::View, "menuView", "&View", entriesOf(kViewMenu)},
    {M::Edit, "menuEdit", "&Edit", entriesOf(kEditMenu)},
    {M::Window, "menuWindow", "&Window", {}},
    {M::Tools, "menuTools", "&Tools", entriesOf(kToolsMenu)},
    {M::File, "menuFile", "&File", entriesOf(kFileMenu)},
    {M::Recent, "menuRecent_Projects", "&Recent Projects", {}},
    {M::Export, "menuExport", "&Export", entriesOf(kExportMenu)},
    {M::Import, "menuImport", "&Import", entriesOf(kImportMenu)},
};

// The menu bar, left to right.
constexpr MenuId kMenuBar[] = {M::File, M::Edit, M::View, M::Project, M::Tools, M::Analysis, M::Window, M::Help};

// The toolbars with their actions, left to right, in creation order.
constexpr ActionId kProjectToolBar[] = {A::New, A::Save, A::Copy, A::Paste};
constexpr ActionId kToolsToolBar[] = {A::SelectHorn, A::Pan, A::Zoom_region, A::Create_Exterior};
constexpr ActionId kAnalysisToolBar[] = {A::Analyse_horn, A::View3D};
struct ToolBarRow {
    ToolBarId id;
    const char* name;
    Entries<ActionId> actions;
};
constexpr ToolBarRow kToolBarRows[] = {
    {T::Project, "toolBar_Project", entriesOf(kProjectToolBar)},
    {T::Tools, "toolBar_Tools", entriesOf(kToolsToolBar)},
    {T::Analysis, "toolBar_Analysis", entriesOf(kAnalysisToolBar)},
};

}  // namespace table_rows
using table_rows::kActionRows;
using table_rows::kMenuBar;
using table_rows::kMenuRows;
using table_rows::kToolBarRows;
using table_rows::MenuRow;
using table_rows::ToolBarRow;

constexpr const ActionRow& actionRow(ActionId id) { return kActionRows[static_cast<std::size_t>(id)]; }
constexpr const MenuRow& menuRow(MenuId id) { return kMenuRows[static_cast<std::size_t>(id) - 1]; }

// The menu that holds the action, None when it is in none.
constexpr MenuId menuOf(ActionId id)
{
    for (const MenuRow& menu : kMenuRows)
        for (const MenuEntry& e : menu.entries)
            if (e.kind == MenuEntry::Action && e.action == id)
                return menu.id;
    return MenuId::None;
}

// The menu that holds a sub-menu; None for a menu of the menu bar (or one held nowhere).
constexpr MenuId parentMenuOf(MenuId id)
{
    for (const MenuRow& menu : kMenuRows)
        for (const MenuEntry& e : menu.entries)
            if (e.kind == MenuEntry::SubMenu && e.menu == id)
                return menu.id;
    return MenuId::None;
}

// The toolbar that holds the action, None when it is on none.
constexpr ToolBarId toolBarOf(ActionId id)
{
    for (const ToolBarRow& bar : kToolBarRows)
        for (ActionId a : bar.actions)
            if (a == id)
                return bar.id;
    return ToolBarId::None;
}

namespace table_check {

constexpr bool rowsFollowTheEnum()
{
    if (sizeof(kActionRows) / sizeof(kActionRows[0]) != kActionCount)
        return false;
    for (std::size_t i = 0; i < kActionCount; ++i)
        if (static_cast<std::size_t>(kActionRows[i].id) != i || !kActionRows[i].name[0])
            return false;
    return true;
}

constexpr bool sameText(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

constexpr bool namesDiffer()
{
    for (std::size_t i = 0; i < kActionCount; ++i)
        for (std::size_t j = i + 1; j < kActionCount; ++j)
            if (sameText(kActionRows[i].name, kActionRows[j].name))
                return false;
    return true;
}

constexpr int actionPlaces(ActionId id)
{
    int n = 0;
    for (const MenuRow& menu : kMenuRows)
        for (const MenuEntry& e : menu.entries)
            n += e.kind == MenuEntry::Action && e.action == id;
    return n;
}

constexpr int subMenuPlaces(MenuId id)
{
    int n = 0;
    for (const MenuRow& menu : kMenuRows)
        for (const MenuEntry& e : menu.entries)
            n += e.kind == MenuEntry::SubMenu && e.menu == id;
    return n;
}

constexpr int menuBarPlaces(MenuId id)
{
    int n = 0;
    for (MenuId m : kMenuBar)
        n += m == id;
    return n;
}

// The menus follow MenuId in creation order; every entry names a real action or menu; an action
// is in one menu at most; every menu is either in the menu bar or a sub-menu of exactly one menu,
// created after it, so that its parent exists when it is made.
constexpr bool menusWhole()
{
    if (sizeof(kMenuRows) / sizeof(kMenuRows[0]) != kMenuCount - 1)
        return false;
    for (std::size_t i = 0; i < kMenuCount - 1; ++i)
        if (static_cast<std::size_t>(kMenuRows[i].id) != i + 1)
            return false;
    for (const MenuRow& menu : kMenuRows)
        for (const MenuEntry& e : menu.entries) {
            if (e.kind == MenuEntry::Action && e.action == ActionId::Count)
                return false;
            if (e.kind == MenuEntry::SubMenu && (e.menu == MenuId::None || e.menu == menu.id))
                return false;
        }
    for (std::size_t i = 0; i < kActionCount; ++i)
        if (actionPlaces(ActionId(i)) > 1)
            return false;
    for (const MenuRow& menu : kMenuRows) {
        const int inBar = menuBarPlaces(menu.id), held = subMenuPlaces(menu.id);
        if (inBar + held != 1)
            return false;
        if (held == 1 && static_cast<std::size_t>(parentMenuOf(menu.id)) >= static_cast<std::size_t>(menu.id))
            return false;
    }
    return sizeof(kMenuBar) / sizeof(kMenuBar[0]) == kMenuCount - 1 - 3;  // all but the three sub-menus
}

// The toolbars follow ToolBarId; an action is on one toolbar at most, and once.
constexpr bool toolBarsWhole()
{
    if (sizeof(kToolBarRows) / sizeof(kToolBarRows[0]) != kToolBarCount - 1)
        return false;
    for (std::size_t t = 0; t < kToolBarCount - 1; ++t)
        if (static_cast<std::size_t>(kToolBarRows[t].id) != t + 1)
            return false;
    for (std::size_t i = 0; i < kActionCount; ++i) {
        int n = 0;
        for (const ToolBarRow& bar : kToolBarRows)
            for (ActionId a : bar.actions)
                n += a == ActionId(i);
        if (n > 1)
            return false;
    }
    for (const ToolBarRow& bar : kToolBarRows)
        for (ActionId a : bar.actions)
            if (a == ActionId::Count)
                return false;
    return true;
}

// A separator row keeps its place for the entries inserted before it: it must be in a menu. A
// checked action is checkable.
constexpr bool flagsHold()
{
    for (const ActionRow& r : kActionRows) {
        if ((r.flags & kSeparatorRow) && menuOf(r.id) == MenuId::None)
            return false;
        if ((r.flags & kChecked) && !(r.flags & kCheckable))
            return false;
    }
    return true;
}

}  // namespace table_check

static_assert(table_check::rowsFollowTheEnum(), "one row per ActionId, in the enum's order");
static_assert(table_check::namesDiffer(), "every action has an object name of its own");
static_assert(table_check::menusWhole(),
              "each action in one menu at most; each menu in the menu bar or in one menu created before it");
static_assert(table_check::toolBarsWhole(), "each action on one toolbar at most");
static_assert(table_check::flagsHold(), "a separator row sits in a menu; a checked action is checkable");

}  // namespace zoral::app
