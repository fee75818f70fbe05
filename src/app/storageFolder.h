#pragma once
// Where the program keeps its files: the storage folder "Quillet 5" in the user's data folder
// ($XDG_DATA_HOME), its "Data" folder, the first-run import of the previous version's folder
// "Quillet", and the program's own dictionary folder and sayings file.
//
// The storage folder is resolved once, by the first getFolderStorage. A folder that vanishes
// later (the storage folder or its "Data") is made again, quietly, by the next call: the first
// run, with its import question, happens only at that first call. Folders are made mode 0700.
//
// The application object owns one and answers its own getFolderStorage, getFolderData,
// turnOffOldAutoLaunch, getDictionaryFolder and getFunnyFile with it. Main thread only.
#include <QString>

namespace quillet {

class storageFolder {
 public:
  // `dataFolder` is the folder the storage folder lies in; empty means the user's data folder
  // (PreferencesStuff::preferencesGetOSDataFolder). `resourcesFolder` the same for the program's
  // resources (fileUtilities::fileUtilsGetResourcesFolder).
  explicit storageFolder(const QString& dataFolder = QString(),
                         const QString& resourcesFolder = QString());

  // The folder "Quillet 5". At the first call of the run, when it does not exist, it is made,
  // after offering to import the previous version's folder "Quillet" when that exists.
  QString getFolderStorage();
  // The folder "Data" in the storage folder, made when missing.
  QString getFolderData();
  // Switches the previous version's launch at login off in its own settings.
  void turnOffOldAutoLaunch(const QString& oldFolder);
  // The folder of the spelling dictionaries: the program's resources folder.
  QString getDictionaryFolder();
  // "Quillet Funnies.txt" in the resources folder, whether or not it exists.
  QString getFunnyFile();

  // This run made the storage folder (the first run of this major version).
  bool firstRun() const { return made; }
  // The previous version's folder was imported into the new one.
  bool imported = false;

  static constexpr const char* storageName = "Quillet 5";
  static constexpr const char* oldStorageName = "Quillet";
  static constexpr const char* dataName = "Data";
  // In "Data": the transcript's text out of view past its bound, for one run.
  static constexpr const char* transcriptOutOfViewName = "transcript out of view";
  // In "Data": an open alert window's conversation past its bound, this and a number, for one run.
  static constexpr const char* alertConversationName = "alert conversation";

 private:
  QString dataParent() const;
  void importOldFolder(const QString& oldFolder, const QString& newFolder);

  QString dataFolder;
  QString resourcesFolder;
  QString storage;  // resolved by the first getFolderStorage
  bool made = false;
};

}  // namespace quillet
