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

// A place in a menu or toolbar: its position there, from 1; 0 with None.
struct ActionRow {
    ActionId id;
    const char* name;      // object name
    const char* text;      // translated in the context "MainWindow"
    const char* shortcut;  // "" none
    const char* icon;      // resource path, "" none
    unsigned flags;
    const char* toolTip;  // "" Qt's default, made from the text
    MenuId menu;
    int menuOrder;
    ToolBarId toolBar;
    int toolBarOrder;
    ActionOwner owner;
};

namespace table_rows {
using M = MenuId;
using T = ToolBarId;
using O = ActionOwner;
using A = ActionId;

// Every action of the form. A row with MenuId::None and ToolBarId::None is created but placed
// nowhere, so that no one can trigger it.
constexpr ActionRow kActionRows[] = {
    {A::Quit, "actionQuit", "E&xit", "Ctrl+Q", "", 0, "Quits the application", M::File, 13, T::None, 0, O::MainWindow},
    {A::New, "actionNew", "&New", "", ":/icons/Resources/document-new.png", 0, "", M::File, 1, T::Project, 1,
     O::MainWindow},
    {A::Load, "actionLoad", "&Open Project", "Ctrl+O", "", 0, "", M::File, 2, T::None, 0, O::MainWindow},
    {A::Close_Project, "actionClose_Project", "Close Project", "", "", 0, "", M::File, 5, T::None, 0, O::MainWindow},
    {A::Save, "actionSave", "&Save Project", "Ctrl+S", ":/icons/Resources/filesave.png", 0, "", M::File, 7, T::Project,
     2, O::MainWindow},
    {A::SaveAs, "actionSaveAs", "Save Project &As", "", "", kEmptyIcon, "", M::File, 8, T::None, 0, O::MainWindow},
    {A::Import_geometry, "actionImport_geometry", "Horn &Geometry", "", "", 0, "", M::Import, 1, T::None, 0,
     O::GeometryEdit},
    {A::ImportZORAL, "actionImportZORAL", "&Legacy ZORAL Geometry", "", "", 0, "Import a ZORAL file (.inp)", M::Import,
     2, T::None, 0, O::GeometryEdit},
    {A::ExportZORAL, "actionExportZORAL", "exportZORAL", "", "", 0, "Export a ZORAL file (.inp)", M::None, 0, T::None,
     0, O::None},
    {A::Export_Cad, "actionExport_Cad", "Export &CAD", "", "", 0, "", M::Export, 1, T::None, 0, O::GeometryPage},
    {A::Export_Bitmap, "actionExport_Bitmap", "Export &Bitmap", "", "", 0, "", M::Export, 2, T::None, 0,
     O::GeometryPage},
    {A::Export_SVG, "actionExport_SVG", "Export &SVG", "", "", 0, "", M::Export, 3, T::None, 0, O::GeometryPage},
    // The project's Undo and Redo are inserted before this separator.
    {A::MySeparator, "actionMySeparator", "", "", "", kSeparatorRow, "", M::Edit, 1, T::None, 0, O::None},
    {A::Undo, "actionUndo", "&Undo", "", ":/icons/Resources/edit-undo.png", 0, "", M::None, 0, T::None, 0, O::None},
    {A::Redo, "actionRedo", "&Redo", "", ":/icons/Resources/edit-redo.png", 0, "", M::None, 0, T::None, 0, O::None},
    {A::Copy, "actionCopy", "&Copy", "Ctrl+C", ":/icons/Resources/edit-copy.png", 0, "", M::Edit, 2, T::Project, 3,
     O::GeometryEdit},
    {A::Paste, "actionPaste", "&Paste", "Ctrl+V", ":/icons/Resources/editpaste.png", 0, "", M::Edit, 3, T::Project, 4,
     O::GeometryEdit},
    {A::Delete, "actionDelete", "&Delete", "Del", "", 0, "", M::Edit, 4, T::None, 0, O::GeometryEdit},
    {A::SelectAll, "actionSelectAll", "Select &All", "Ctrl+A", "", 0, "", M::Edit, 6, T::None, 0, O::GeometryPage},
    {A::Select_none, "actionSelect_none", "Select Non&e", "", "", 0, "", M::Edit, 7, T::None, 0, O::GeometryPage},
    {A::Zoom_all, "actionZoom_all", "Zoom &All", "", ":/icons/Resources/zoom_extends.png", 0, "", M::View, 1, T::None,
     0, O::GeometryPage},
    {A::Zoom_in, "actionZoom_in", "Zoom &In", "+", "", 0, "", M::View, 2, T::None, 0, O::GeometryPage},
    {A::Zoom_out, "actionZoom_out", "Zoom &Out", "-", "", 0, "", M::View, 3, T::None, 0, O::GeometryPage},
    {A::Zoom_selection, "actionZoom_selection", "Zoom &Selection", "", "", 0, "", M::View, 4, T::None, 0,
     O::GeometryPage},
    {A::Grid, "actionGrid", "&Grid", "Ctrl+G", "", kCheckable, "", M::View, 5, T::None, 0, O::GeometryPage},
    // Disabled by the main window, nothing connected.
    {A::Segmented, "actionSegmented", "Seg&mented", "", "", kCheckable, "", M::View, 6, T::None, 0, O::None},
    {A::View3D, "action3D", "&3D", "", ":/icons/Resources/3d_icon.png", 0, "", M::View, 7, T::Analysis, 2,
     O::GeometryPage},
    {A::Properties, "actionProperties", "&Properties...", "", ":/icons/Resources/properties.png", 0, "", M::Project, 1,
     T::None, 0, O::MainWindow},
    {A::Create_Horn, "action_Create_Horn", "Horn &Wizard...", "", "", 0, "", M::Tools, 1, T::None, 0, O::GeometryEdit},
    {A::Smooth_section, "actionSmooth_section", "&Smooth Section...", "", "", 0, "", M::Tools, 3, T::None, 0,
     O::GeometryEdit},
    {A::Single_depth_section, "actionSingle_depth_section", "S&ingle Depth Section...", "", "", 0, "", M::Tools, 4,
     T::None, 0, O::GeometryEdit},
    {A::Dual_depth_section, "actionDual_depth_section", "D&ual Depth Section...", "", "", 0, "", M::Tools, 5, T::None,
     0, O::GeometryEdit},
    {A::Step_Section, "actionStep_Section", "Section S&tep", "", "", 0, "", M::Tools, 6, T::None, 0, O::GeometryEdit},
    {A::Wave_Guide, "actionWave_Guide", "Wave &Guide", "", "", 0, "", M::Tools, 7, T::None, 0, O::GeometryEdit},
    {A::Axial_Corrugations, "actionAxial_Corrugations", "Axia&l Corrugations", "", "", 0, "", M::Tools, 8, T::None, 0,
     O::GeometryEdit},
    {A::Mode_converter, "actionMode_converter", "Section with &Mode Converter...", "", "", 0, "", M::Tools, 10, T::None,
     0, O::GeometryEdit},
    {A::Add_exterior, "actionAdd_exterior", "&Add Exterior", "", "", 0, "", M::Tools, 12, T::None, 0, O::GeometryEdit},
    {A::Create_Exterior, "actionCreate_Exterior", "Create E&xterior", "", ":/icons/Resources/Pen_24_n_p.png",
     kCheckable, "", M::Tools, 13, T::Tools, 4, O::GeometryEdit},
    {A::Remove_exterior, "actionRemove_exterior", "&Remove Exterior", "", "", 0, "", M::Tools, 14, T::None, 0,
     O::GeometryEdit},
    {A::Import_Subreflector, "actionImport_Subreflector", "Import Su&breflector...", "", "", 0, "", M::Tools, 16,
     T::None, 0, O::GeometryEdit},
    {A::Add_Subreflector, "actionAdd_Subreflector", "Add Subre&flector", "", "", 0, "", M::Tools, 17, T::None, 0,
     O::GeometryEdit},
    {A::Create_Subreflector, "actionCreate_Subreflector", "&Create Subreflector", "", "", kCheckable, "", M::Tools, 18,
     T::None, 0, O::GeometryEdit},
    {A::Remove_Subreflector, "actionRemove_Subreflector", "R&emove Subreflector", "", "", 0, "", M::Tools, 19, T::None,
     0, O::GeometryEdit},
    {A::SelectHorn, "actionSelectHorn", "Select &Horn", "", ":/icons/Resources/select.png", kCheckable | kChecked, "",
     M::Tools, 21, T::Tools, 1, O::GeometryPage},
    {A::Zoom_region, "actionZoom_region", "&Zoom Region", "", ":/icons/Resources/zoom-selection.png", kCheckable, "",
     M::Tools, 22, T::Tools, 3, O::GeometryPage},
    {A::Pan, "actionPan", "&Pan", "", ":/icons/Resources/move2.png", kCheckable, "", M::Tools, 23, T::Tools, 2,
     O::GeometryPage},
    // Created but placed nowhere: the main window connects Select, Open and Close all the same.
    {A::Select, "actionSelect", "Se&lect", "", "", kCheckable | kEmptyIcon, "", M::None, 0, T::None, 0,
     O::GeometryPage},
    {A::SetFocusMain, "actionSetFocusMain", "SetFocusMain", "Esc", "", 0, "", M::None, 0, T::None, 0, O::None},
    {A::InsertModules, "actionInsertModules", "InsertModules", "", "", kDisabled, "", M::None, 0, T::None, 0, O::None},
    {A::Open, "actionOpen", "open", "", ":/icons/Resources/start-selectproject.png", 0, "", M::None, 0, T::None, 0,
     O::GeometryPage},
    {A::Close, "actionClose", "close", "", "", 0, "", M::None, 0, T::None, 0, O::GeometryPage},
    {A::Recent_Projects, "actionRecent_Projects", "Recent Projects", "", "", 0, "", M::None, 0, T::None, 0, O::None},
    {A::SerializeSettings, "actionSerializeSettings", "serilalize settings", "", "", 0, "", M::None, 0, T::None, 0,
     O::None},
    {A::Tools, "actionTools", "Tools", "", "", 0, "", M::None, 0, T::None, 0, O::None},
    {A::Project, "actionProject", "Project", "", "", 0, "", M::None, 0, T::None, 0, O::None},
    {A::InsertSection, "actionInsertSection", "InsertSection", "", "", 0, "", M::None, 0, T::None, 0, O::None},
    {A::Analyse_horn, "actionAnalyse_horn", "&Analyse Horn...", "",
     ":/fancyactionbar/images/Forward_or_Next_24_n_p.png", 0, "", M::Analysis, 1, T::Analysis, 1, O::AnalysisSetup},
    {A::Analyse_Tolerances, "actionAnalyse_Tolerances", "Analyse &Tolerances", "", "", 0, "", M::Analysis, 2, T::None,
     0, O::AnalysisSetup},
    {A::Optimise, "actionOptimise", "Optimise...", "", ":/fancyactionbar/images/Fast_Forward_24_n_p.png", 0, "",
     M::Analysis, 3, T::None, 0, O::Optimisation},
    {A::Help, "actionHelp", "&User Guide", "", "", 0, "", M::Help, 1, T::None, 0, O::MainWindow},
    {A::Check_for_Updates, "actionCheck_for_Updates", "Check for &Updates", "", ":/icons/Resources/update-check.png", 0,
     "", M::Help, 2, T::None, 0, O::MainWindow},
    {A::About, "actionAbout", "&About ZORAL", "", "", 0, "", M::Help, 3, T::None, 0, O::MainWindow},
    {A::Export_SWE, "actionExport_SWE", "Export SWE", "", "", 0, "", M::Export, 4, T::None, 0, O::Results},
};

// A menu of the form: top-level menus sit in the menu bar at their position, sub-menus in their
// parent menu at theirs.
struct MenuRow {
    MenuId id;
    const char* name;
    const char* title;
    MenuId parent;  // None: the menu bar
    int order;
};

// In creation order.
constexpr MenuRow kMenuRows[] = {
    {M::Help, "menu_Help", "&Help", M::None, 8},
    {M::Analysis, "menuAnalysis", "&Analysis", M::None, 6},
    {M::Project, "menuProject", "&Project", M::None, 4},
    {M::View, "menuView", "&View", M::None, 3},
    {M::Edit, "menuEdit", "&Edit", M::None, 2},
    {M::Window, "menuWindow", "&Window", M::None, 7},
    {M::Tools, "menuTools", "&Tools", M::None, 5},
    {M::File, "menuFile", "&File", M::None, 1},
    {M::Recent, "menuRecent_Projects", "&Recent Projects", M::File, 3},
    {M::Export, "menuExport", "&Export", M::File, 11},
    {M::Import, "menuImport", "&Import", M::File, 10},
};

// The plain separators of the menus, each at its position.
struct SeparatorRow {
    MenuId menu;
    int order;
};
constexpr SeparatorRow kSeparatorRows[] = {
    {M::File, 4},  {M::File, 6},  {M::File, 9},   {M::File, 12},  {M::Edit, 5},   {M::Edit, 8},
    {M::Tools, 2}, {M::Tools, 9}, {M::Tools, 11}, {M::Tools, 15}, {M::Tools, 20}, {M::Tools, 24},
};

}  // namespace table_rows
using table_rows::kActionRows;
using table_rows::kMenuRows;
using table_rows::kSeparatorRows;
using table_rows::MenuRow;
using table_rows::SeparatorRow;

constexpr const ActionRow& actionRow(ActionId id) { return kActionRows[static_cast<std::size_t>(id)]; }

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

// How many entries take position order in menu m: actions, sub-menus and separators.
constexpr int entriesAt(MenuId m, int order)
{
    int n = 0;
    for (const ActionRow& r : kActionRows)
        n += r.menu == m && r.menuOrder == order;
    for (const MenuRow& r : kMenuRows)
        n += r.parent == m && r.order == order && m != MenuId::None;
    for (const SeparatorRow& r : kSeparatorRows)
        n += r.menu == m && r.order == order;
    return n;
}

constexpr int entriesIn(MenuId m)
{
    int n = 0;
    for (const ActionRow& r : kActionRows)
        n += r.menu == m;
    for (const MenuRow& r : kMenuRows)
        n += r.parent == m;
    for (const SeparatorRow& r : kSeparatorRows)
        n += r.menu == m;
    return n;
}

// Every menu's entries take the positions 1..n, each exactly once; a row placed nowhere has 0.
constexpr bool menusWhole()
{
    for (std::size_t m = 1; m < kMenuCount; ++m)
        for (int order = 1; order <= entriesIn(MenuId(m)); ++order)
            if (entriesAt(MenuId(m), order) != 1)
                return false;
    for (const ActionRow& r : kActionRows)
        if ((r.menu == MenuId::None) != (r.menuOrder == 0))
            return false;
    int topLevel = 0;
    for (const MenuRow& r : kMenuRows)
        topLevel += r.parent == MenuId::None;
    for (int order = 1; order <= topLevel; ++order) {
        int n = 0;
        for (const MenuRow& r : kMenuRows)
            n += r.parent == MenuId::None && r.order == order;
        if (n != 1)
            return false;
    }
    for (std::size_t i = 0; i < sizeof(kMenuRows) / sizeof(kMenuRows[0]); ++i)
        if (static_cast<std::size_t>(kMenuRows[i].id) != i + 1)
            return false;
    return sizeof(kMenuRows) / sizeof(kMenuRows[0]) == kMenuCount - 1;
}

constexpr bool toolBarsWhole()
{
    for (std::size_t t = 1; t < kToolBarCount; ++t) {
        int count = 0;
        for (const ActionRow& r : kActionRows)
            count += r.toolBar == ToolBarId(t);
        for (int order = 1; order <= count; ++order) {
            int n = 0;
            for (const ActionRow& r : kActionRows)
                n += r.toolBar == ToolBarId(t) && r.toolBarOrder == order;
            if (n != 1)
                return false;
        }
    }
    for (const ActionRow& r : kActionRows)
        if ((r.toolBar == ToolBarId::None) != (r.toolBarOrder == 0))
            return false;
    return true;
}

}  // namespace table_check

static_assert(table_check::rowsFollowTheEnum(), "one row per ActionId, in the enum's order");
static_assert(table_check::namesDiffer(), "every action has an object name of its own");
static_assert(table_check::menusWhole(), "each menu's entries take the positions 1..n once each");
static_assert(table_check::toolBarsWhole(), "each toolbar's entries take the positions 1..n once each");

}  // namespace zoral::app
