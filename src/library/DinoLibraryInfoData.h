/*
 * Carries the text record of one dinosaur and hands its diet and class, in that order, to code
 * that knows only the base class.
 */
#pragma once
// The library texts of a dinosaur: name, descriptions, diet and class.
#include "library/LibraryInfoData.h"

class DinoLibraryInfoData : public LibraryInfoData {
public:
    static void Describe(platform::TypeInfo<DinoLibraryInfoData>& t) {
        using Text = std::string DinoLibraryInfoData::*;
        // A pointer to an inherited member has the type std::string LibraryInfoData::*; the cast
        // makes it a member pointer of this class.
        t.Field("title", static_cast<Text>(&DinoLibraryInfoData::title))
            .Field("thirdGrade", static_cast<Text>(&DinoLibraryInfoData::thirdGrade))
            .Field("preschool", static_cast<Text>(&DinoLibraryInfoData::preschool))
            .Field("dietary", &DinoLibraryInfoData::dietary)
            .Field("classification", &DinoLibraryInfoData::classification);
    }

    std::string dietary;
    std::string classification;

    // { dietary, classification }
    std::vector<std::string> GetAdditionalData() const override { return {dietary, classification}; }
};
