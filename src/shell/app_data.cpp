#include "shell/app_data.h"

namespace corvane {

std::string AppDataFolder(const EnvLookup& env) {
  // An empty folder would put the photo at the file system root, which a user cannot write.
  if (auto app_data = env("APPDATA"); app_data && !app_data->empty()) return *app_data;
  return XdgDataHome(env) + "/corvane";
}

std::string ProfilePhotoFile(std::string_view app_data_folder) {
  return std::string(app_data_folder) + "/CVProfile.Img";
}

}  // namespace corvane
