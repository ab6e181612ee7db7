/*
 * Turns scene and template JSON into trees of scene objects, and live trees back into JSON.
 * Building has two phases: BuildTree creates the objects and sets their fields while references
 * are collected in the LoadContext, then ResolveAll binds those references once the whole tree
 * exists. Errors travel as BuildError inside a build and leave it as SceneFileError, with the file
 * name added. Cloning joins both directions by serializing an object and building the result.
 * Built trees are detached; AttachInstance gives an instance its owner and then activates it if it
 * is live.
 */
#include "platform/core/SceneFile.h"


#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/JsonInput.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

// 64 MiB (67108864 bytes), handed to the JSON reader as a limit by ReadJson.
constexpr std::size_t kMaxSceneFileBytes = 64u << 20;
// Deep enough for any real hierarchy; the builder recurses per level.
constexpr int kMaxSceneFileDepth = 256;
// Objects inside objects, templates counted in: the bound of the builder's recursion whatever
// the JSON came from (a template that holds itself would otherwise never end).
constexpr int kMaxObjectDepth = 256;
// Levels being built on this thread, across the templates a build opens.
thread_local int buildDepth = 0;

using json = nlohmann::json;

// Carries a problem from deep in the recursion to BuildScene or BuildObject, which add the file
// name and rethrow it as SceneFileError.
struct BuildError {
    std::string objectPath, field, problem;
};

// Takes the position from the context at the moment of the call, so objectPath and the field
// scopes must be up to date before a check that can fail.
[[noreturn]] void Fail(const LoadContext& ctx, const std::string& problem) {
    throw BuildError{ctx.objectPath, ctx.Where(), problem};
}

// An unknown key is an error rather than being ignored, so a misspelt field name stops the load.
// The scope is opened before the lookup result is tested so that the message can name the key. A
// FieldError knows only the problem; Fail adds the object and field to it.
void LoadFields(Object& target, const TypeInfoBase& type, const json& fields, LoadContext& ctx) {
    if (!fields.is_object()) Fail(ctx, "\"fields\" must be an object");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* f = type.FindField(it.key());
        FieldScope scope(ctx, it.key());
        if (!f) Fail(ctx, "no field \"" + it.key() + "\" on " + type.name());
        try {
            f->Load(target, it.value(), ctx);
        } catch (const FieldError& e) {
            Fail(ctx, e.what());
        }
    }
}

void LoadTransform(SceneObject& o, const json& t, LoadContext& ctx) {
    FieldScope scope(ctx, "transform");
    if (!t.is_object()) Fail(ctx, "must be an object");
    const TypeInfoBase* type = o.transform().Type();
    for (auto it = t.begin(); it != t.end(); ++it) {
        // The kind of transform is settled when the object is created, so BuildTree reads this key
        // and it is passed over here.
        if (it.key() == "type") continue;
        const FieldInfo* f = type ? type->FindField(it.key()) : nullptr;
        FieldScope inner(ctx, it.key());
        if (!f) Fail(ctx, "no transform value \"" + it.key() + "\"");
        try {
            f->Load(o.transform(), it.value(), ctx);
        } catch (const FieldError& e) {
            Fail(ctx, e.what());
        }
    }
}

// Picks the first component that is of the named type or derives from it. An unregistered type
// name fails at once, while a known type that the object lacks gives null, so that each caller can
// word its own error.
Component* ResolveComponent(SceneObject& o, const std::string& typeName, LoadContext& ctx) {
    const TypeInfoBase* info = TypeRegistry::Instance().Find(typeName);
    if (!info) Fail(ctx, "unknown component type \"" + typeName + "\"");
    for (auto& c : o.components())
        if (const TypeInfoBase* t = c->Type(); t && t->IsA(info)) return c.get();
    return nullptr;
}

std::unique_ptr<SceneObject> BuildTree(const json& j, LoadContext& ctx, const std::string& parentPath);

// The template is built by a separate BuildObject call with its own context, so its internal
// references are bound within the template before this entry renames it or changes anything. An
// error inside is wrapped with "in template: " and reported at the place that uses the template;
// with nested templates the prefixes add up.
std::unique_ptr<SceneObject> BuildFromTemplate(const json& j, LoadContext& ctx, const std::string& parentPath) {
    const std::string ref = j["template"].is_string() ? j["template"].get<std::string>() : std::string();
    if (ref.empty()) Fail(ctx, "\"template\" must be a string");
    if (!Resources::IsConfinedReference(ref)) Fail(ctx, "template \"" + ref + "\" is outside the content folder");
    auto tmpl = std::dynamic_pointer_cast<Template>(ctx.loadAsset ? ctx.loadAsset(ref, typeid(Template)) : nullptr);
    if (!tmpl) Fail(ctx, "template \"" + ref + "\" not found");
    std::unique_ptr<SceneObject> o;
    try {
        o = SceneFile::BuildObject(tmpl->json(), tmpl->file());
    } catch (const SceneFileError& e) {
        Fail(ctx, std::string("in template: ") + e.what());
    }
    if (j.contains("name")) {
        if (!j["name"].is_string()) Fail(ctx, "\"name\" must be a string");
        o->SetName(j["name"].get<std::string>());
    }
    // The path is set here because the name may come from the template and is not known before the
    // build.
    ctx.objectPath = parentPath + "/" + o->name();
    return o;
}

// Keys that are absent leave the object as it is, which for a template instance means the
// template's own values stay.
void ApplyCommon(SceneObject& o, const json& j, LoadContext& ctx) {
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) Fail(ctx, "\"tag\" must be a string");
        o.SetTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) {
        if (!j["layer"].is_number_integer()) Fail(ctx, "\"layer\" must be an integer");
        o.layer = j["layer"].get<int>();
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) Fail(ctx, "\"active\" must be true or false");
        o.SetActive(j["active"].get<bool>());
    }
    if (j.contains("transform")) LoadTransform(o, j["transform"], ctx);
}

// Entries are created in list order and come on top of the components a template already brought.
void AddComponents(SceneObject& o, const json& list, LoadContext& ctx) {
    if (!list.is_array()) Fail(ctx, "\"components\" must be a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& c = list[i];
        // Scopes nest, so a bad value in the third entry is reported under components[2], then the
        // type name, then the field.
        FieldScope scope(ctx, "components[" + std::to_string(i) + "]");
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) Fail(ctx, "needs a \"type\"");
        const std::string typeName = c["type"].get<std::string>();
        const TypeInfoBase* info = TypeRegistry::Instance().Find(typeName);
        if (!info || !info->CanCreate()) Fail(ctx, "unknown component type \"" + typeName + "\"");
        // Rejecting other keys catches a field value written beside "type" instead of inside
        // "fields", which would otherwise be dropped silently.
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
                Fail(ctx, "unknown key \"" + it.key() + "\" (component values go in \"fields\")");
        Component* comp = o.AddComponent(typeName);
        if (c.contains("enabled")) {
            if (!c["enabled"].is_boolean()) Fail(ctx, "\"enabled\" must be true or false");
            comp->SetEnabled(c["enabled"].get<bool>());
        }
        if (c.contains("fields")) {
            FieldScope fieldsScope(ctx, typeName);
            LoadFields(*comp, *info, c["fields"], ctx);
        }
    }
}

// "Child/Path:Type" (or ":Type" for the object itself) -> field values.
void ApplyOverrides(SceneObject& o, const json& overrides, LoadContext& ctx) {
    if (!overrides.is_object()) Fail(ctx, "\"overrides\" must be an object");
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        FieldScope scope(ctx, "overrides." + it.key());
        const std::string& key = it.key();
        // Splits at the last colon: "Body/Arm:Mover" gives the path "Body/Arm" and the type
        // "Mover", and ":Mover" gives an empty path, meaning the object itself.
        const auto colon = key.rfind(':');
        if (colon == std::string::npos) Fail(ctx, "override keys are \"Child/Path:Type\"");
        const std::string path = key.substr(0, colon);
        const std::string typeName = key.substr(colon + 1);
        SceneObject* target = path.empty() ? &o : o.FindChild(path);
        if (!target) Fail(ctx, "no object \"" + path + "\" in the template");
        // Either name leads to the one transform the object has, whichever kind it is, so these
        // never go through the component lookup.
        if (typeName == "Transform" || typeName == "RectTransform") {
            LoadTransform(*target, it.value(), ctx);
            continue;
        }
        Component* comp = ResolveComponent(*target, typeName, ctx);
        if (!comp) Fail(ctx, "no " + typeName + " on \"" + path + "\"");
        if (it.value().contains("enabled")) {
            if (!it.value()["enabled"].is_boolean()) Fail(ctx, "\"enabled\" must be true or false");
            comp->SetEnabled(it.value()["enabled"].get<bool>());
        }
        // "enabled" is not a registered field, so it is removed from a copy before LoadFields,
        // which would look it up as one.
        json fields = it.value();
        fields.erase("enabled");
        LoadFields(*comp, *comp->Type(), fields, ctx);
    }
}

// Builds one object entry and, by recursion, its children, returning a detached tree. The first
// problem throws, and the unique_ptr locals then destroy what was built so far.
std::unique_ptr<SceneObject> BuildTree(const json& j, LoadContext& ctx, const std::string& parentPath) {
    // The counter goes down in a destructor, so it is right again even when Fail throws. It
    // belongs to the thread rather than the context because every template build starts a new
    // context, and a template holding itself would otherwise begin at zero each time. Level 256 is
    // still accepted and 257 fails.
    struct Level {
        Level() { ++buildDepth; }
        ~Level() { --buildDepth; }
    } level;
    if (buildDepth > kMaxObjectDepth)
        Fail(ctx, "objects nested more than " + std::to_string(kMaxObjectDepth) + " levels deep (a template inside itself?)");
    const std::string savedPath = ctx.objectPath;
    if (!j.is_object()) Fail(ctx, "an object entry must be a JSON object");
    static const std::set<std::string> kKeys = {"name", "tag", "layer", "active", "transform", "components",
                                                "children", "template", "overrides"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!kKeys.count(it.key())) Fail(ctx, "unknown key \"" + it.key() + "\"");

    std::unique_ptr<SceneObject> o;
    if (j.contains("template")) {
        o = BuildFromTemplate(j, ctx, parentPath);
    } else {
        if (!j.contains("name") || !j["name"].is_string()) Fail(ctx, "an object needs a \"name\" string");
        const std::string name = j["name"].get<std::string>();
        // Both characters are separators in references and override keys: '/' between object names
        // and ':' before a type. A name holding one could not be addressed.
        if (name.empty() || name.find('/') != std::string::npos || name.find(':') != std::string::npos)
            Fail(ctx, "object names must be non-empty, without '/' or ':'");
        ctx.objectPath = parentPath + "/" + name;
        bool rect = false;
        // CreateDetached needs to know the kind of transform, so this one key is read ahead of the
        // rest of the block. Without it the object gets a plain Transform.
        if (j.contains("transform") && j["transform"].is_object() && j["transform"].contains("type")) {
            const json& t = j["transform"]["type"];
            if (!t.is_string() || (t != "Transform" && t != "RectTransform"))
                Fail(ctx, "transform type must be \"Transform\" or \"RectTransform\"");
            rect = t == "RectTransform";
        }
        o = SceneObject::CreateDetached(name, rect);
        if (j.contains("overrides")) Fail(ctx, "\"overrides\" go with \"template\"");
    }
    // The order matters. Overrides come after the entry's own components, so they can reach those
    // as well and have the last word on a field set twice. Children come last, so an override path
    // sees only objects from the template and not those listed in this entry.
    ApplyCommon(*o, j, ctx);
    if (j.contains("components")) AddComponents(*o, j["components"], ctx);
    if (j.contains("overrides")) ApplyOverrides(*o, j["overrides"], ctx);
    if (j.contains("children")) {
        const json& children = j["children"];
        if (!children.is_array()) Fail(ctx, "\"children\" must be a list");
        const std::string myPath = ctx.objectPath;
        for (const json& child : children) {
            auto c = BuildTree(child, ctx, myPath);
            o->AdoptChild(std::move(c));
            ctx.objectPath = myPath;
        }
    }
    // Restored only on success; after a throw the path still points at the object that failed,
    // which is what the error reports.
    ctx.objectPath = savedPath;
    return o;
}

// "/Root/Child", "/Root/Child:Type", or "#h:index:generation" (a live object, clones).
Object* ResolveReference(const LoadContext::PendingRef& ref, const std::vector<SceneObject*>& roots,
                         LoadContext& ctx) {
    const std::string& text = ref.text;
    // A handle names a live object directly and needs no path lookup. Malformed handle text gives
    // a null reference, not an error.
    if (text.rfind("#h:", 0) == 0) {
        unsigned index = 0, generation = 0;
        if (std::sscanf(text.c_str(), "#h:%u:%u", &index, &generation) != 2) return nullptr;
        return Object::Resolve(ObjectHandle{index, generation});
    }
    if (text.empty() || text[0] != '/') Fail(ctx, "reference \"" + text + "\" must start with '/'");
    const auto colon = text.find(':');
    // For "/Root/Child:Type" the colon is at 11, so ten characters from position 1 give
    // "Root/Child"; the root name is then "Root" and FindChild gets "Child".
    const std::string path = text.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
    const std::string typeName = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    const auto slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    SceneObject* target = nullptr;
    // Roots may share a name, so the search goes on to the next match when the first one has no
    // such child.
    for (SceneObject* r : roots)
        if (r->name() == rootName) {
            target = slash == std::string::npos ? r : r->FindChild(path.substr(slash + 1));
            if (target) break;
        }
    if (!target) Fail(ctx, "reference \"" + text + "\": no such object");
    if (!typeName.empty()) {
        Component* c = ResolveComponent(*target, typeName, ctx);
        if (!c) Fail(ctx, "reference \"" + text + "\": no " + typeName + " on that object");
        return c;
    }
    // Without a type in the text the field decides: the object itself if the field takes one,
    // otherwise the first component it accepts.
    if (ref.wantsObject || ref.accepts(target)) return target;
    for (auto& c : target->components())
        if (ref.accepts(c.get())) return c.get();
    Fail(ctx, "reference \"" + text + "\": no component of the field's type on that object");
}

// Runs after the whole tree is built, because a reference may point to an object that comes later
// in the file. The recorded object and field are put back into the context first, so an error
// names the field that holds the reference rather than the last object built.
void ResolveAll(LoadContext& ctx, const std::vector<SceneObject*>& roots) {
    for (auto& ref : ctx.pending) {
        ctx.objectPath = ref.object;
        ctx.fieldPath = {ref.where};
        Object* o = ResolveReference(ref, roots, ctx);
        // Null passes this check and is assigned, so a field can end up empty; a target of the
        // wrong type stops the build.
        if (o && !ref.accepts(o)) Fail(ctx, "reference \"" + ref.text + "\" is of the wrong type");
        ref.assign(o);
    }
    ctx.pending.clear();
    ctx.fieldPath.clear();
    ctx.objectPath.clear();
}

void SetupAssetLoader(LoadContext& ctx) {
    ctx.loadAsset = [](const std::string& text, const std::type_info& wanted) {
        return Resources::LoadByReference(text, wanted);
    };
}

}  // namespace

// Empty parts are left out of the message: file "a.json", object "/Root" and no field give "scene
// file a.json, object /Root: " followed by the problem.
SceneFileError::SceneFileError(const std::string& f, const std::string& o, const std::string& fld,
                               const std::string& p)
    : std::runtime_error("scene file " + f + (o.empty() ? "" : ", object " + o) + (fld.empty() ? "" : ", field " + fld) +
                         ": " + p),
      file(f), objectPath(o), field(fld), problem(p) {}

// Gives back a parsed document or throws, with object and field empty because the failure concerns
// the file as a whole.
json SceneFile::ReadJson(const std::string& path) {
    std::string problem;
    std::optional<json> j = ReadJsonFile(path, &problem, JsonLimits{kMaxSceneFileBytes, kMaxSceneFileDepth});
    if (!j) throw SceneFileError(path, "", "", problem);
    return std::move(*j);
}

// Returns either the complete list of roots or nothing: on an error the roots already built are
// destroyed during unwinding. The result belongs to the caller and is in no scene yet.
std::vector<std::unique_ptr<SceneObject>> SceneFile::BuildScene(const json& scene, const std::string& file) {
    LoadContext ctx;
    ctx.file = file;
    SetupAssetLoader(ctx);
    std::vector<std::unique_ptr<SceneObject>> roots;
    try {
        if (!scene.is_object()) Fail(ctx, "a scene file is a JSON object");
        for (auto it = scene.begin(); it != scene.end(); ++it)
            if (it.key() != "objects" && it.key() != "name") Fail(ctx, "unknown key \"" + it.key() + "\"");
        if (!scene.contains("objects") || !scene["objects"].is_array()) Fail(ctx, "needs an \"objects\" list");
        for (const json& o : scene["objects"]) roots.push_back(BuildTree(o, ctx, ""));
        std::vector<SceneObject*> raw;
        // References are resolved against all roots together, so an object under one root may
        // refer to one under another.
        for (auto& r : roots) raw.push_back(r.get());
        ResolveAll(ctx, raw);
    } catch (const BuildError& e) {
        throw SceneFileError(file, e.objectPath, e.field, e.problem);
    }
    return roots;
}

// The built object is the only root offered for references, so a path must start with its name and
// cannot reach into the surrounding scene; only a "#h:" handle can point outside.
std::unique_ptr<SceneObject> SceneFile::BuildObject(const json& object, const std::string& file) {
    LoadContext ctx;
    ctx.file = file;
    SetupAssetLoader(ctx);
    try {
        auto root = BuildTree(object, ctx, "");
        ResolveAll(ctx, {root.get()});
        return root;
    } catch (const BuildError& e) {
        throw SceneFileError(file, e.objectPath, e.field, e.problem);
    }
}

namespace {

// A component counts as inside when its object does, and the root counts as inside itself. Null is
// outside.
bool Inside(const Object* o, const SceneObject* root) {
    const SceneObject* so = dynamic_cast<const SceneObject*>(o);
    if (!so) {
        if (auto* c = dynamic_cast<const Component*>(o)) so = &c->gameObject();
    }
    for (; so; so = so->parent())
        if (so == root) return true;
    return false;
}

// The path starts with the root's own name, as in "/Root/Child", which is the form
// ResolveReference looks up.
std::string PathWithin(const SceneObject& o, const SceneObject* root) {
    std::string p;
    for (const SceneObject* s = &o; s; s = s->parent()) {
        p = "/" + s->name() + p;
        if (s == root) break;
    }
    return p;
}

// The root selects between two ways of writing references. With a root, targets inside its tree
// become paths and so bind to the copy when the JSON is built, while targets outside become live
// handles and go on pointing at the same object. With null, as for dumps, registered targets are
// written by their full path for reading.
SaveContext MakeSaveContext(const SceneObject* root) {
    SaveContext ctx;
    ctx.referenceText = [root](const Object* o) -> std::string {
        if (!o) return {};
        const bool inside = root && Inside(o, root);
        if (auto* so = dynamic_cast<const SceneObject*>(o)) {
            if (inside) return PathWithin(*so, root);
            return root ? "#h:" + std::to_string(o->handle().index) + ":" + std::to_string(o->handle().generation)
                        : so->Path();
        }
        if (auto* c = dynamic_cast<const Component*>(o)) {
            const TypeInfoBase* t = c->Type();
            if (inside && t && !t->name().empty()) return PathWithin(c->gameObject(), root) + ":" + t->name();
            if (!root && t) return c->gameObject().Path() + ":" + t->name();
            return "#h:" + std::to_string(o->handle().index) + ":" + std::to_string(o->handle().generation);
        }
        return {};
    };
    ctx.assetText = [](const Asset* a) { return a ? a->sourceText : std::string(); };
    return ctx;
}

json SaveFields(const Object& o, const TypeInfoBase& type, SaveContext& ctx) {
    json fields = json::object();
    for (const FieldInfo* f : type.Fields()) fields[f->name] = f->Save(o, ctx);
    return fields;
}

// Writes the keys BuildTree reads. With dump set it adds computed values such as
// activeInHierarchy, a key BuildTree rejects, so that form is for inspection only.
json SerializeTree(const SceneObject& o, SaveContext& ctx, bool dump) {
    json j = json::object();
    j["name"] = o.name();
    j["tag"] = o.tag();
    if (o.layer) j["layer"] = o.layer;
    j["active"] = o.activeSelf();
    if (dump) j["activeInHierarchy"] = o.activeInHierarchy();
    const Transform& t = o.transform();
    json tj = json::object();
    if (const TypeInfoBase* tt = t.Type()) {
        tj = SaveFields(t, *tt, ctx);
        // A plain Transform is what BuildTree creates by default, so just the other kinds need
        // their type written.
        if (tt->name() != "Transform") tj["type"] = tt->name();
    }
    if (dump) {
        const Vector3 wp = t.position();
        tj["worldPosition"] = {wp.x, wp.y, wp.z};
    }
    j["transform"] = tj;
    json comps = json::array();
    // Component 0 is left out of this list; the transform is written under its own key above.
    for (std::size_t i = 1; i < o.components().size(); ++i) {
        const Component& c = *o.components()[i];
        const TypeInfoBase* type = c.Type();
        json cj = json::object();
        cj["type"] = type ? type->name() : std::string(typeid(c).name());
        cj["enabled"] = c.enabled();
        if (type) cj["fields"] = SaveFields(c, *type, ctx);
        comps.push_back(cj);
    }
    j["components"] = comps;
    json children = json::array();
    for (auto& child : o.children()) children.push_back(SerializeTree(*child, ctx, dump));
    j["children"] = children;
    return j;
}

}  // namespace

json SceneFile::Serialize(const SceneObject& root) {
    SaveContext ctx = MakeSaveContext(&root);
    json j = SerializeTree(root, ctx, false);
    // The dump-only and unregistered parts do not load back.
    std::function<void(json&)> clean = [&](json& o) {
        json keep = json::array();
        // AddComponents fails on an unknown type, so one unregistered component left in the list
        // would make the entire clone fail.
        for (auto& c : o["components"])
            if (TypeRegistry::Instance().Find(c["type"].get<std::string>())) keep.push_back(c);
        o["components"] = keep;
        for (auto& ch : o["children"]) clean(ch);
    };
    clean(j);
    return j;
}

// Passing no root makes references come out as full scene paths instead of paths relative to this
// object.
json SceneFile::DumpObject(const SceneObject& object) {
    SaveContext ctx = MakeSaveContext(nullptr);
    return SerializeTree(object, ctx, true);
}

// Takes a snapshot of all scenes the manager lists, with the frame number, so that two dumps can
// be placed in time.
json SceneFile::DumpScenes() {
    json out = json::object();
    json scenes = json::array();
    auto& sm = Engine::Current().scenes();
    for (Scene* s : sm.AllScenes()) {
        json sj = json::object();
        sj["name"] = s->name();
        sj["buildIndex"] = s->buildIndex();
        sj["active"] = s == sm.GetActiveScene();
        json objects = json::array();
        for (auto& r : s->rootObjects()) objects.push_back(DumpObject(*r));
        sj["objects"] = objects;
        scenes.push_back(sj);
    }
    out["frame"] = Time::frameCount();
    out["scenes"] = scenes;
    return out;
}

namespace {

// Ownership passes to the parent or, without one, to the active scene's roots; the returned
// pointer is only borrowed. Activation comes last, when fields and references are set and the
// object has its place in the hierarchy, and is skipped if that place is not live.
SceneObject* AttachInstance(std::unique_ptr<SceneObject> o, Transform* parent) {
    SceneObject* raw = o.get();
    if (parent) parent->gameObject().AdoptChild(std::move(o));
    else Engine::Current().scenes().ActiveOrDefault().AddRoot(std::move(o));
    if (raw->IsLive()) raw->ActivateTree();
    return raw;
}

}  // namespace

// A template that cannot be built is logged and gives null, so callers must check the result.
// Nothing is attached in that case, since the build comes first.
SceneObject* Instantiate(const Template& original, Transform* parent) {
    try {
        auto o = SceneFile::BuildObject(original.json(), original.file());
        return AttachInstance(std::move(o), parent);
    } catch (const SceneFileError& e) {
        Log::Error(e.what());
        return nullptr;
    }
}

SceneObject* Instantiate(const std::shared_ptr<Template>& original, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate: the template is missing");
        return nullptr;
    }
    return Instantiate(*original, parent);
}

// Clones through JSON, so what the copy receives is the registered fields and components, not
// other member state. References within the original's tree lead to the clone's own objects, and
// those leading outside still point at the same live ones.
SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
    try {
        json j = SceneFile::Serialize(original);
        auto o = SceneFile::BuildObject(j, "<clone of " + original.Path() + ">");
        // Renamed only after the build, because the saved paths begin with the original name and
        // are resolved under it.
        o->SetName(original.name() + "(Clone)");
        // With a parent given, the saved local values stay and now apply relative to that parent,
        // so the clone may appear elsewhere in the world.
        if (!parent) {
            // A clone without a parent keeps the original's world pose.
            o->transform().SetLocalPosition(original.transform().position());
            o->transform().SetLocalRotation(original.transform().rotation());
            o->transform().SetLocalScale(original.transform().lossyScale());
        }
        return AttachInstance(std::move(o), parent);
    } catch (const SceneFileError& e) {
        Log::Error(e.what());
        return nullptr;
    }
}

}  // namespace platform
