/*
 * Generates the contents of the demo drive's files in memory, without touching the disk. The
 * settings texts are kept with plain line feeds and pass through with_crlf to get DOS line ends.
 * Program images come from a number generator seeded by the name, and COMMAND.COM is such an image
 * with a version message laid over part of it. Nothing depends on time or chance, so equal
 * arguments give equal bytes.
 */
#include "demo_drive/demo_files.h"

#include <cstdint>

namespace ombrelix::tools::demo_drive {
namespace {

// Must stay larger than kVersionMessageAt (36,864) plus the message, so that the message replaces
// bytes inside the image.
constexpr std::size_t kCommandComSize = 93890;
// Where the version message sits in COMMAND.COM.
constexpr std::size_t kVersionMessageAt = 0x9000;

// Expects bare line feeds: a text that already has CR LF would come out with CR CR LF.
std::string with_crlf(std::string_view text) {
  std::string dos;
  for (char c : text) {
    if (c == '\n')
      dos += '\r';
    dos += c;
  }
  return dos;
}

}  // namespace

// install_demo_application looks for the empty "run=" line, so it must stay here without a value.
std::string win_ini_text() {
  return with_crlf(
      "[windows]\n"
      "load=\n"
      "run=\n"
      "NullPort=None\n"
      "device=HP LaserJet 4L,HPPCL5MS,LPT1:\n"
      "\n"
      "[Desktop]\n"
      "Wallpaper=(None)\n"
      "TileWallpaper=0\n"
      "WallpaperStyle=0\n"
      "\n"
      "[intl]\n"
      "iCountry=1\n"
      "sCountry=United States\n"
      "sShortDate=M/d/yy\n"
      "\n"
      "[fonts]\n"
      "\n"
      "[Ports]\n"
      "COM1:=9600,n,8,1,x\n"
      "LPT1:=\n"
      "\n"
      "[mci extensions]\n"
      "wav=waveaudio\n"
      "mid=sequencer\n"
      "avi=AVIVideo\n");
}

// The "[386Enh]" line is the anchor after which install_demo_application inserts its device line.
std::string system_ini_text() {
  return with_crlf(
      "[boot]\n"
      "oemfonts.fon=vgaoem.fon\n"
      "fixedfon.fon=vgafix.fon\n"
      "fonts.fon=vgasys.fon\n"
      "shell=Explorer.exe\n"
      "system.drv=system.drv\n"
      "drivers=mmsystem.dll power.drv\n"
      "user.exe=user.exe\n"
      "gdi.exe=gdi.exe\n"
      "sound.drv=mmsound.drv\n"
      "display.drv=pnpdrvr.drv\n"
      "keyboard.drv=keyboard.drv\n"
      "mouse.drv=mouse.drv\n"
      "comm.drv=comm.drv\n"
      "\n"
      "[386Enh]\n"
      "ebios=*ebios\n"
      "woafont=dosapp.fon\n"
      "mouse=*vmouse, msmouse.vxd\n"
      "device=*vshare\n"
      "keyboard=*vkd\n"
      "display=*vdd,*vflatd\n"
      "\n"
      "[drivers]\n"
      "wave=mmsystem.dll\n"
      "midi=mmsystem.dll\n"
      "\n"
      "[vcache]\n"
      "MinFileCache=2048\n"
      "MaxFileCache=16384\n");
}

std::string autoexec_bat_text() {
  return with_crlf("@ECHO OFF\nSET BLASTER=A220 I5 D1 T4\nPATH C:\\WINDOWS;C:\\WINDOWS\\COMMAND\n");
}

std::string config_sys_text() {
  return with_crlf("DEVICE=C:\\WINDOWS\\HIMEM.SYS\nFILES=40\n");
}

std::string program_bytes(std::string_view name, std::size_t size) {
  std::string bytes(size, '\0');
  // An FNV-1a hash of the name gives the starting state.
  std::uint32_t state = 2166136261u;
  for (char c : name)
    state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    // The state wraps at 32 bits, and the low bits of such a generator repeat quickly (the lowest
    // byte after 256 steps), so the top byte is used.
    bytes[i] = static_cast<char>(state >> 24);
  }
  // An image of 0 or 1 bytes has no room for the mark.
  if (size >= 2) {
    bytes[0] = 'M';
    bytes[1] = 'Z';
  }
  return bytes;
}

std::string command_com_bytes(std::string_view version_text) {
  std::string bytes = program_bytes("COMMAND.COM", kCommandComSize);
  // The "$" ends a text for the DOS print-string call.
  const std::string message = "\r\n" + std::string(version_text) + "\r\n$";
  // As many bytes go out as come in, so the size stays 93,890. The default text of 30 characters
  // makes a message of 35 bytes.
  bytes.replace(kVersionMessageAt, message.size(), message);
  return bytes;
}

}  // namespace ombrelix::tools::demo_drive
