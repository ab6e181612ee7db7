/*
 * Fills a type registry with the UI component classes, each tied to the string that scene files
 * use for it. UiSystem::RegisterTypes passes the shared registry here on every Install, so the
 * same entries can be registered more than once.
 */
#include "platform/ui/UiTypes.h"

#include "platform/core/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace platform {

// The strings are independent of the C++ names: renaming a class must leave its string alone, or
// scene files that use the old name no longer find the type. A new entry also needs an include of
// the header that declares its class; the list is kept in alphabetical order.
void RegisterUiTypes(TypeRegistry& types) {
    types.Register<Button>("Button");
    types.Register<Canvas>("Canvas");
    types.Register<CanvasGroup>("CanvasGroup");
    types.Register<CanvasScaler>("CanvasScaler");
    types.Register<ContentSizeFitter>("ContentSizeFitter");
    types.Register<EventSystem>("EventSystem");
    types.Register<Graphic>("Graphic");
    types.Register<GridLayoutGroup>("GridLayoutGroup");
    types.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    // This shared base of the layout groups has no header of its own above; its declaration
    // arrives through the layout headers.
    types.Register<HorizontalOrVerticalLayoutGroup>("HorizontalOrVerticalLayoutGroup");
    types.Register<Image>("Image");
    types.Register<InputField>("InputField");
    types.Register<LayoutElement>("LayoutElement");
    types.Register<LayoutGroup>("LayoutGroup");
    types.Register<Mask>("Mask");
    types.Register<RawImage>("RawImage");
    types.Register<RectMask2D>("RectMask2D");
    types.Register<RectTransform>("RectTransform");
    types.Register<ScrollRect>("ScrollRect");
    types.Register<Selectable>("Selectable");
    types.Register<Slider>("Slider");
    types.Register<Text>("Text");
    types.Register<TextMesh>("TextMesh");
    types.Register<Toggle>("Toggle");
    types.Register<ToggleGroup>("ToggleGroup");
    types.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
}

}  // namespace platform
