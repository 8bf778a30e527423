#pragma once

#include <array>
#include <string_view>

// Every path and command line of the store folder c:\windows\ombrelix, exactly as the
// program uses them. Nothing here is configurable.
namespace ombrelix::store {

inline constexpr std::string_view kStoreFolder = "c:\\windows\\ombrelix";

// First snapshots.
inline constexpr std::string_view kWindowsFirst = "c:\\windows\\ombrelix\\win.1st";
inline constexpr std::string_view kSystemFirst = "c:\\windows\\ombrelix\\winsys.1st";
inline constexpr std::string_view kWinIniFirst = "c:\\windows\\ombrelix\\win_ini.1st";
inline constexpr std::string_view kSystemIniFirst = "c:\\windows\\ombrelix\\sys_ini.1st";
// Baselines.
inline constexpr std::string_view kWindowsBaseline = "c:\\windows\\ombrelix\\win.dir";
inline constexpr std::string_view kSystemBaseline = "c:\\windows\\ombrelix\\winsys.dir";
inline constexpr std::string_view kWinIniBaseline = "c:\\windows\\ombrelix\\win_ini.dir";
inline constexpr std::string_view kSystemIniBaseline = "c:\\windows\\ombrelix\\sys_ini.dir";
inline constexpr std::string_view kRegistryBaseline = "c:\\windows\\ombrelix\\reg.txt";
// Current copies.
inline constexpr std::string_view kWindowsCurrent = "c:\\windows\\ombrelix\\wincomp.dir";
inline constexpr std::string_view kSystemCurrent = "c:\\windows\\ombrelix\\winc_sys.dir";
inline constexpr std::string_view kWinIniCurrent = "c:\\windows\\ombrelix\\win_ini.tmp";
inline constexpr std::string_view kSystemIniCurrent = "c:\\windows\\ombrelix\\sys_ini.tmp";
inline constexpr std::string_view kRegistryCurrent = "c:\\windows\\ombrelix\\reg.now";
// Probe output.
inline constexpr std::string_view kVersionText = "c:\\windows\\ombrelix\\ver.txt";
// History logs.
inline constexpr std::string_view kWinIniHistory = "c:\\windows\\ombrelix\\w_inilog.txt";
inline constexpr std::string_view kSystemIniHistory = "c:\\windows\\ombrelix\\s_inilog.txt";
inline constexpr std::string_view kWindowsHistory = "c:\\windows\\ombrelix\\win_log.txt";
inline constexpr std::string_view kSystemHistory = "c:\\windows\\ombrelix\\wsys_log.txt";
inline constexpr std::string_view kRegistryHistory = "c:\\windows\\ombrelix\\reg_log.txt";
inline constexpr std::array<std::string_view, 5> kHistoryLogs = {
    kWinIniHistory, kSystemIniHistory, kWindowsHistory, kSystemHistory, kRegistryHistory};
// Run logs.
inline constexpr std::string_view kWinIniRunLog = "c:\\windows\\ombrelix\\w_inilog.tmp";
inline constexpr std::string_view kSystemIniRunLog = "c:\\windows\\ombrelix\\s_inilog.tmp";
inline constexpr std::string_view kWindowsRunLog = "c:\\windows\\ombrelix\\win_log.tmp";
inline constexpr std::string_view kSystemRunLog = "c:\\windows\\ombrelix\\wsys_log.tmp";
inline constexpr std::string_view kRegistryRunLog = "c:\\windows\\ombrelix\\reg_log.tmp";

// Command lines of the first-run setup, in the order run (the registry export of the setup
// only when the Windows 9x probe passes).
inline constexpr std::string_view kMakeStoreFolder = "md c:\\windows\\ombrelix";
inline constexpr std::array<std::string_view, 8> kSetupSnapshots = {
    "dir c:\\windows > c:\\windows\\ombrelix\\win.1st",
    "dir c:\\windows\\system > c:\\windows\\ombrelix\\winsys.1st",
    "copy c:\\windows\\win.ini c:\\windows\\ombrelix\\win_ini.1st > nul",
    "copy c:\\windows\\system.ini c:\\windows\\ombrelix\\sys_ini.1st > nul",
    "dir c:\\windows > c:\\windows\\ombrelix\\win.dir",
    "dir c:\\windows\\system > c:\\windows\\ombrelix\\winsys.dir",
    "copy c:\\windows\\win.ini c:\\windows\\ombrelix\\win_ini.dir > nul",
    "copy c:\\windows\\system.ini c:\\windows\\ombrelix\\sys_ini.dir > nul",
};
inline constexpr std::string_view kVersionCommand = "ver > c:\\windows\\ombrelix\\ver.txt";
inline constexpr std::string_view kSetupRegistryExport =
    "start /w c:\\windows\\regedit -e c:\\windows\\ombrelix\\reg.txt";

// Snapshot commands of the scans.
inline constexpr std::string_view kWinIniSnapshot =
    "copy c:\\windows\\win.ini c:\\windows\\ombrelix\\win_ini.tmp > nul";
inline constexpr std::string_view kSystemIniSnapshot =
    "copy c:\\windows\\system.ini c:\\windows\\ombrelix\\sys_ini.tmp > nul";
inline constexpr std::string_view kWindowsSnapshot =
    "dir c:\\windows > c:\\windows\\ombrelix\\wincomp.dir";
// Two backslashes before the file name, as the command line has always been written.
inline constexpr std::string_view kSystemSnapshot =
    "dir c:\\windows\\system > c:\\windows\\ombrelix\\\\winc_sys.dir";
inline constexpr std::string_view kRegistryExport =
    "start /w c:\\windows\\regedit -e c:\\windows\\ombrelix\\reg.now";

// Registry baseline rotation: the export of this run takes the baseline's place in one step,
// so that no moment is left without a registry baseline.
inline constexpr std::string_view kRotateRegistryBaseline =
    "move /y c:\\windows\\ombrelix\\reg.now c:\\windows\\ombrelix\\reg.txt > nul";

// Run cleanup, in the order run.
inline constexpr std::array<std::string_view, 9> kRunCleanup = {
    "del c:\\windows\\ombrelix\\wincomp.dir",  "del c:\\windows\\ombrelix\\winc_sys.dir",
    "del c:\\windows\\ombrelix\\win_ini.tmp",  "del c:\\windows\\ombrelix\\sys_ini.tmp",
    "del c:\\windows\\ombrelix\\win_log.tmp",  "del c:\\windows\\ombrelix\\wsys_log.tmp",
    "del c:\\windows\\ombrelix\\w_inilog.tmp", "del c:\\windows\\ombrelix\\s_inilog.tmp",
    "del c:\\windows\\ombrelix\\reg_log.tmp",
};

// Baseline refresh, in the order run. Each command replaces its baseline whole (the new
// version is written beside it and takes its name when complete): nothing is deleted first,
// so a refresh cut anywhere leaves every baseline there, old or new.
inline constexpr std::array<std::string_view, 4> kBaselineRefresh = {
    "dir c:\\windows > c:\\windows\\ombrelix\\win.dir",
    "dir c:\\windows\\system > c:\\windows\\ombrelix\\winsys.dir",
    "copy c:\\windows\\win.ini c:\\windows\\ombrelix\\win_ini.dir > nul",
    "copy c:\\windows\\system.ini c:\\windows\\ombrelix\\sys_ini.dir > nul",
};

}  // namespace ombrelix::store
