// A fresh directory under the temporary directory ($TMPDIR, else /tmp) for a test's files,
// removed with everything in it (subdirectories too) when the object goes.
#pragma once
#include <dirent.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

struct ScratchDir {
    std::string path;

    explicit ScratchDir(const char* prefix = "pavimo") {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        if (mkdtemp(name.data())) path = name.data();
    }
    ~ScratchDir() {
        // Children before their directory; symbolic links are removed, never followed.
        if (!path.empty())
            nftw(path.c_str(), [](const char* entry, const struct stat*, int, FTW*) { return remove(entry); }, 16,
                 FTW_DEPTH | FTW_PHYS);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
    // Names of the entries in the directory, "." and ".." left out.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            closedir(dir);
        }
        return names;
    }
};
