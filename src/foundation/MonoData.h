#pragma once
// Base of plain records that exist once per run and persist in a file of their own:
// Config::STREAMING_PATH_ANDROID() + T::kClassName + Config::FILE_DATA_FORMAT
// (<persistent data>/Resources/AppData.dat). T names its fields in a static Describe (reflection)
// and must be constructible without arguments.
//
// A missing file gives a fresh record. An unreadable or broken file logs an error and also gives
// a fresh record; the file is left as it is until the next SaveData.
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/Config.h"
#include "foundation/RecordFile.h"
#include "platform/core/Reflection.h"
#include "platform/folders/FileUtil.h"
#include "platform/log/Log.h"

namespace TesselKit {

template <class T>
class MonoData {
public:
    // The one record: made (its constructor runs) and then loaded from its file on first use.
    static T& Instance() {
        if (!instance) {
            instance = std::make_unique<T>();
            LoadData();
        }
        return *instance;
    }

    static std::filesystem::path FilePath() {
        return std::filesystem::path(Config::STREAMING_PATH_ANDROID() + T::kClassName + Config::FILE_DATA_FORMAT);
    }

    // Writes the record to its file (all at once); false with an error line when it cannot.
    static bool SaveData() {
        T& record = Instance();
        std::string error;
        if (!EnsureFolder(error)) {
            platform::Log::Error("Cannot save " + std::string(T::kClassName) + " to " + FilePath().string() + ": " + error);
            return false;
        }
        std::string bytes;
        if (!RecordFile::Encode(Fields(record), bytes, error) || !platform::WriteFileAtomic(FilePath(), bytes, &error)) {
            platform::Log::Error("Cannot save " + std::string(T::kClassName) + " to " + FilePath().string() + ": " + error);
            return false;
        }
        return true;
    }

    // Replaces the record by the stored one when the file exists and reads well.
    static void LoadData() {
        if (!instance) instance = std::make_unique<T>();
        std::string error;
        if (!EnsureFolder(error)) {
            platform::Log::Error("Cannot reach " + Config::STREAMING_PATH_ANDROID() + ": " + error);
            return;
        }
        std::error_code ec;
        if (!std::filesystem::exists(FilePath(), ec)) return;
        auto bytes = platform::ReadFile(FilePath(), RecordFile::kMaxBytes, &error);
        std::unique_ptr<T> stored;
        if (bytes) stored = Parse(*bytes, error);
        if (!stored) {
            platform::Log::Error("The " + std::string(T::kClassName) + " record " + FilePath().string() +
                                 " cannot be read (" + error + "); a fresh record is used and the file is kept until the next save");
            return;
        }
        instance = std::move(stored);
    }

    // Drops the record so that the next Instance makes it again (tests; a run keeps one).
    static void ForgetInstance() { instance.reset(); }

protected:
    static inline std::unique_ptr<T> instance;

private:
    static const platform::TypeInfoBase& Info() { return platform::TypeRegistry::Instance().Register<T>(T::kClassName); }

    static bool EnsureFolder(std::string& error) {
        std::error_code ec;
        std::filesystem::create_directories(Config::STREAMING_PATH_ANDROID(), ec);
        if (ec) error = ec.message();
        return !ec;
    }

    static RecordFields Fields(const T& record) {
        RecordFields out;
        out.className = T::kClassName;
        platform::SaveContext ctx;
        for (const platform::FieldInfo* f : Info().Fields()) out.fields.emplace_back(f->name, f->save(&record, ctx));
        return out;
    }

    // The stored fields must be exactly the record's, in order and of the same kinds.
    static std::unique_ptr<T> Parse(const std::string& bytes, std::string& error) {
        auto rec = RecordFile::Decode(bytes, error);
        if (!rec) return nullptr;
        if (rec->className != T::kClassName) {
            error = "it holds a " + rec->className;
            return nullptr;
        }
        auto fresh = std::make_unique<T>();
        const auto fields = Info().Fields();
        const RecordFields expected = Fields(*fresh);
        if (rec->fields.size() != fields.size()) {
            error = "it has " + std::to_string(rec->fields.size()) + " fields, not " + std::to_string(fields.size());
            return nullptr;
        }
        platform::LoadContext ctx;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto& [name, value] = rec->fields[i];
            if (name != fields[i]->name) {
                error = "field " + std::to_string(i + 1) + " is " + name + ", expected " + fields[i]->name;
                return nullptr;
            }
            if (value.type() != expected.fields[i].second.type()) {
                error = "field " + name + " has the wrong type";
                return nullptr;
            }
            try {
                fields[i]->load(fresh.get(), value, ctx);
            } catch (const std::exception& e) {
                error = "field " + name + ": " + e.what();
                return nullptr;
            }
        }
        return fresh;
    }
};

}  // namespace TesselKit
