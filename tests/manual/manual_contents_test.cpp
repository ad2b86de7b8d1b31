// manual_contents_test.cpp — the printed contents of the built manual list every chapter, the
// graphical program's included, with the numbers the chapters carry in the text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The text of the built manual's pages first to last (0: to the end), as pdftotext reads it.
std::string pagesText(int first, int last)
{
    std::string command = std::string("pdftotext -f ") + std::to_string(first);
    if (last > 0)
        command += " -l " + std::to_string(last);
    command += std::string(" '") + ZORAL_MANUAL_PDF + "' - 2>&1";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

}  // namespace

TEST(ManualContents, ListsEveryChapterInOrderWithItsNumber)
{
    const std::string text = pagesText(1, 3);
    const std::size_t contents = text.find("Contents");
    ASSERT_NE(contents, std::string::npos) << text;
    const std::vector<std::pair<int, std::string>> chapters = {
        {1, "Getting started"},
        {2, "The command language"},
        {3, "Tutorial: the example horn"},
        {4, "Object classes"},
        {5, "Functions"},
        {6, "Files"},
        {7, "Methods"},
        {8, "The manual viewer"},
        {9, "The horn wizard"},
        {10, "Exterior, subreflector and spline profiles"},
        {11, "Editing the sections of a horn"},
        {12, "Setting up and starting analyses"},
        {13, "The results tree"},
        {14, "Plot windows"},
        {15, "Corrugation lists and geometry import"},
        {16, "The optimisation set-up"},
        {17, "Result data: selection and export"},
    };
    std::size_t at = contents;
    for (const auto& [number, title] : chapters) {
        const std::string line = std::to_string(number) + ". " + title;
        const std::size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << "contents line \"" << line << "\" missing or out of order";
        if (found != std::string::npos)
            at = found + line.size();
    }
    // Each chapter is headed in the text with the number the contents give it, in the same order.
    const std::string whole = pagesText(1, 0);
    std::size_t heading = whole.find("17. " + chapters.back().second);  // the contents' last line
    ASSERT_NE(heading, std::string::npos);
    ++heading;
    for (const auto& [number, title] : chapters) {
        const std::string line = std::to_string(number) + ". " + title;
        const std::size_t found = whole.find(line, heading);
        EXPECT_NE(found, std::string::npos) << "chapter heading \"" << line << "\" missing or out of order";
        if (found != std::string::npos)
            heading = found + line.size();
    }
}
