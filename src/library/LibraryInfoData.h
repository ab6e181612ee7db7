#pragma once
// The texts the library shows about one item: its name and two versions of its description.
#include <string>
#include <vector>

#include "platform/core/Reflection.h"

// The reader a description is written for.
enum class ContentGrade : int { THIRD_GRADE = 0, PRESCHOOL = 1 };

class LibraryInfoData {
public:
    static void Describe(platform::TypeInfo<LibraryInfoData>& t) {
        t.Field("title", &LibraryInfoData::title).Field("thirdGrade", &LibraryInfoData::thirdGrade).Field("preschool", &LibraryInfoData::preschool);
    }
    virtual ~LibraryInfoData() = default;

    std::string title;
    std::string thirdGrade;
    std::string preschool;

    // Further lines of the item, by kind of item.
    virtual std::vector<std::string> GetAdditionalData() const = 0;
};
