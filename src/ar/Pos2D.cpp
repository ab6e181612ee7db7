/*
 * Projects screen points through cam into world space, once in Start, so later changes of the
 * screen size are not followed. Without a camera no menu moves, and a menu that is not set is
 * skipped.
 */
#include "ar/Pos2D.h"

#include "platform/core/Transform.h"
#include "platform/graphics/Screen.h"

void Pos2D::Describe(platform::TypeInfo<Pos2D>& t) {
    t.Field("cam", &Pos2D::cam)
        .Field("pbmenu", &Pos2D::pbmenu)
        .Field("pInfo", &Pos2D::pInfo)
        .Field("pGlobe", &Pos2D::pGlobe)
        .Field("pMenu1", &Pos2D::pMenu1)
        .Field("pMInfo", &Pos2D::pMInfo);
}

void Pos2D::Start() {
    platform::Camera* c = cam.get();
    if (!c) return;
    const float w = static_cast<float>(platform::Screen::width());
    const float h = static_cast<float>(platform::Screen::height());
    // Screen point (share of width, share of height or 0, depth 0); z always stays.
    auto place = [&](platform::Transform* t, float xShare, float yShare, bool setY) {
        if (!t) return;
        // On a screen 2000 pixels wide a share of 0.08 gives x = 160 before the projection.
        const platform::Vector3 world = c->ScreenToWorldPoint(platform::Vector3(w * xShare, h * yShare, 0));
        platform::Vector3 p = t->position();
        p.x = world.x;
        if (setY) p.y = world.y;
        t->SetPosition(p);
    };
    place(pbmenu.get(), 0.995f, 0.9325f, true);
    // From here on only x is taken over; the height share of 0 feeds the projection, but the menu
    // keeps its own y.
    place(pInfo.get(), 1.f, 0, false);
    place(pGlobe.get(), 0.08f, 0, false);
    place(pMenu1.get(), 0.01f, 0, false);
    place(pMInfo.get(), 0.985f, 0, false);
}
