#pragma once
// One language's data pack: its dinosaur and interface texts (localised JSON) and its spoken
// voice-over in up to three modes. The pack instantiates the title and description voice-over
// packs of the current mode (the "vo_mode" preference), which then survive scene loads until the
// pack is disposed or its mode changed.
#include <map>
#include <memory>
#include <vector>

#include "content/AudioSet.h"
#include "content/VOPack.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneFile.h"

class DataPack : public platform::Component {
public:
    static void Describe(platform::TypeInfo<DataPack>& t);

    // The description and interface texts; either may be unset.
    std::shared_ptr<platform::TextAsset> desc;
    std::shared_ptr<platform::TextAsset> ui;
    // The voice-over packs in use: preset in the pack, replaced by the current mode's set.
    std::shared_ptr<platform::Template> titleVOPack;
    std::shared_ptr<platform::Template> descVOPack;
    // The modes the pack offers, at most one set per mode.
    std::vector<AudioSet> audioSet;
    // The instantiated voice-over packs and whether they exist.
    platform::Ref<VOPack> tPackObj;
    platform::Ref<VOPack> dPackObj;
    bool tPackAvailable = false;
    bool dPackAvailable = false;
    // audioSet by mode, built by Initialize.
    std::map<AudioSetMode, AudioSet> audioSetMap;

    // Logs "Initializing DataPack: <name>", rebuilds audioSetMap and instantiates the packs of the
    // current mode. Two sets of one mode: an error line, nothing changes, and false.
    bool Initialize();
    // Takes the current mode's templates (when the pack offers the mode) and instantiates the
    // packs that do not exist yet.
    void InstancingPack();
    // When the pack offers the current mode: its instances are replaced by that mode's.
    void SetPackMode();
    // Destroys the instances, and the pack's own object too unless `keepObject`.
    void Dispose(bool keepObject);
    // The number of voice-over modes the pack offers.
    int GetVOPackCount() const;

private:
    void InitializeFromScene() { Initialize(); }
};
