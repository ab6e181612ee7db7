#pragma once
// Shows one of a list of models at a time on a pivot and announces every selection.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"

class ObjectViewerController : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ObjectViewerController>& t);

    // The first instance created (null once it is gone).
    static inline platform::Ref<ObjectViewerController> instance;

    std::vector<platform::Ref<platform::SceneObject>> objectList;
    platform::Ref<platform::Transform> viewerPivot;
    platform::Ref<platform::SceneObject> viewObject;
    // Raised after each selection with the index selected.
    platform::Event<int> OnObjectActivated;

    // Returns the model on view, then shows objectList[index]. An index without a model (the item
    // strip's search gives -1 for a strip without buttons) is refused with a warning.
    void SelectObject(int index);
    void SetSelectedObject(platform::SceneObject* go);

    void Awake() override;
    void OnDestroy() override;

private:
    platform::Routine OnSelectObject(int index);
    platform::Routine ReturnPreviousObject();
};
