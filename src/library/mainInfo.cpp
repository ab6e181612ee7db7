/*
 * Makes the item texts and data records available as fields under their names.
 */
#include "library/mainInfo.h"

void mainInfo::Describe(platform::TypeInfo<mainInfo>& t) {
    t.Field("dNames", &mainInfo::dNames)
        .Field("dDietary", &mainInfo::dDietary)
        .Field("dType", &mainInfo::dType)
        .Field("dDesc", &mainInfo::dDesc)
        .Field("data", &mainInfo::data);
}
