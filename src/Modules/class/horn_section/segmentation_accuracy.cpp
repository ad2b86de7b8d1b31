// segmentation_accuracy.cpp — the refusal of a segmentation accuracy the analyses do not take.
#include "class/horn_section/segmentation_accuracy.h"

#include "util/fortran_format.h"

std::string zoral::segmentation_accuracy::refusal(const char* words, double accuracy)
{
    return std::string(words) + " (it is " + fmt::plain(accuracy + 0.0) + ")";  // -0 is told as 0
}
