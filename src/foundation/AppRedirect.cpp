/*
 * Goto reads url at each call, so a changed address takes effect on the next one.
 */
#include "foundation/AppRedirect.h"

#include "platform/device/Application.h"

void AppRedirect::Describe(platform::TypeInfo<AppRedirect>& t) {
    t.Field("url", &AppRedirect::url).Method("Goto", &AppRedirect::Goto);
}

void AppRedirect::Goto() {
    if (url.empty()) return;
    platform::Application::OpenURL(url);
}
