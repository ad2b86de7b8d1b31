// manual_menu_paths_test.cpp — every menu path the manual and the README write ("File > Save
// Project", "Tools > Wave Guide") names the entries the main window's menus have, read from the
// window's own action table, so that the texts cannot drift from the menus again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "ActionTable.h"
#include "analysis_run.h"
#include "text_checks.h"

namespace fs = std::filesystem;
using namespace zoral::app;

namespace {

// An entry's text as a person reads it: the mnemonic's "&" taken out.
std::string shown(const char* text)
{
    std::string s;
    for (const char* c = text; *c; ++c)
        if (*c != '&')
            s += *c;
    return s;
}

// One menu as the manual may name it: each entry's text with the sub-menu it opens (None for an action).
using Menu = std::vector<std::pair<std::string, MenuId>>;

Menu entriesOfMenu(MenuId id)
{
    Menu entries;
    for (const MenuEntry& e : menuRow(id).entries) {
        if (e.kind == MenuEntry::Action && *actionRow(e.action).text)
            entries.emplace_back(shown(actionRow(e.action).text), MenuId::None);
        else if (e.kind == MenuEntry::SubMenu)
            entries.emplace_back(shown(menuRow(e.menu).title), e.menu);
    }
    if (id == MenuId::Edit)  // the project's Undo and Redo are put into the Edit menu when it is built
        for (ActionId a : {ActionId::Undo, ActionId::Redo})
            entries.emplace_back(shown(actionRow(a).text), MenuId::None);
    return entries;
}

// The text with the groff font changes and escapes a reader does not see taken out and every line
// break made a blank, so that a path broken over two lines or set in italics reads as printed.
std::string printed(const std::string& source)
{
    std::string s = std::regex_replace(source, std::regex(R"(\\f(\[[^\]]*\]|\(..|.))"), "");
    s = std::regex_replace(s, std::regex(R"(\\&)"), "");
    s = std::regex_replace(s, std::regex(R"(\\\(\.\.|\\\[u2026\]|…)"), "...");
    for (char& c : s)
        if (c == '\n')
            c = ' ';
    return s;
}

bool letterOrDigit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Where the path at `at` (just after "Menu > ") stops being one of the menus' entries: empty when
// every step names an entry, else the text from the first step that names none.
std::string unknownStep(const std::string& text, std::size_t at, MenuId menu)
{
    while (true) {
        std::size_t best = 0;
        MenuId opens = MenuId::None;
        for (const auto& [entry, sub] : entriesOfMenu(menu)) {
            // An entry that ends in "..." may be written with or without it.
            for (std::string form : {entry, entry.size() > 3 && entry.compare(entry.size() - 3, 3, "...") == 0
                                                ? entry.substr(0, entry.size() - 3)
                                                : entry}) {
                if (form.size() > best && text.compare(at, form.size(), form) == 0 &&
                    (at + form.size() == text.size() || !letterOrDigit(text[at + form.size()]))) {
                    best = form.size();
                    opens = sub;
                }
            }
        }
        if (best == 0)
            return text.substr(at, 40);
        at += best;
        if (opens == MenuId::None || text.compare(at, 3, " > ") != 0)
            return {};
        at += 3;
        menu = opens;
    }
}

}  // namespace

// The menus of the menu bar by their titles; the Window menu lists the open windows, filled as
// the program runs, and is left out.
TEST(ManualText, EveryMenuPathNamesTheEntriesOfTheMainWindowsMenus)
{
    std::map<std::string, MenuId> bar;
    for (MenuId id : kMenuBar)
        if (id != MenuId::Window)
            bar[shown(menuRow(id).title)] = id;
    ASSERT_EQ(bar.count("Project"), 1u);
    std::vector<fs::path> texts = {fs::path(ZORAL_SOURCE_DIR) / "README.md"};
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(ZORAL_SOURCE_DIR) / "docs"))
        if (e.path().extension() == ".ms")
            texts.push_back(e.path());
    std::sort(texts.begin(), texts.end());
    std::string titles;
    for (const auto& [title, id] : bar)
        titles += (titles.empty() ? "" : "|") + title;
    const std::regex path("(^|[^A-Za-z])(" + titles + ") > ");
    std::string wrong;
    int paths = 0;
    for (const fs::path& file : texts) {
        const std::string text = printed(zoral_test::read_text(file));
        for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator(); ++it) {
            ++paths;
            const std::size_t at = static_cast<std::size_t>(it->position(0) + it->length(0));
            if (const std::string step = unknownStep(text, at, bar.at((*it)[2].str())); !step.empty())
                wrong += file.filename().string() + ": " + (*it)[2].str() + " > " + step + "\n";
        }
    }
    EXPECT_GT(paths, 0) << "no menu path found: the texts were not read";
    EXPECT_EQ(wrong, "");
}
