#pragma once
// The library scene's pages: the list of every dinosaur, and the viewer. Choosing an item opens
// the viewer on it (through "cv", which the carousel follows); the list button goes back. In a
// window the Left and Right keys step to the previous and next dinosaur, wrapping at the ends.
#include "library/SwipeControl.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class mainLibs : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainLibs>& t);

    platform::Ref<platform::SceneObject> listPage;
    platform::Ref<platform::SceneObject> viewerPage;
    // The carousel's swipe control: it takes input only while the viewer is shown.
    platform::Ref<SwipeControl> swipe;
    // Start on the viewer instead of the list (a dinosaur was chosen before the scene opened).
    bool startOnViewer = false;

    // Opens the viewer on item `index` of the shown set; an index outside it changes nothing.
    void OpenItem(int index);
    void ShowList();
    // The number of items shown (the carousel's row).
    int ItemCount() const;
    // One item on (+1) or back (-1), wrapping.
    void Step(int direction);

    void Start() override;
    void Update() override;

private:
    void ShowViewer(bool viewer);
};
