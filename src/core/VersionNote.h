#pragma once
// The version a program file carries in its own bytes: an ELF note (owner "VYRA", type 1) whose
// content is the fixed part of a Windows version resource, so that the file version reader answers
// the same properties for a Linux program file as for a Windows one. The build writes it from the
// project's version; the installer reads it from the very bytes whose signature it verified.

#include <cstdint>

namespace vyra {

constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BDu;
constexpr std::uint32_t kFixedFileInfoSize = 52;
constexpr std::uint32_t kVersionNoteType = 1;
constexpr char kVersionNoteOwner[] = "VYRA";

struct VersionNote {
    std::uint32_t nameSize;
    std::uint32_t descSize;
    std::uint32_t type;
    char name[8];
    // VS_FIXEDFILEINFO: signature, structure version, file version MS/LS, product version MS/LS,
    // flags mask, flags, OS, type, sub-type, date MS/LS.
    std::uint32_t fixed[13];
};
static_assert(sizeof(VersionNote) == 12 + 8 + kFixedFileInfoSize);

constexpr VersionNote makeVersionNote(std::uint32_t major, std::uint32_t minor, std::uint32_t patch)
{
    const std::uint32_t ms = (major << 16) | (minor & 0xFFFFu);
    const std::uint32_t ls = (patch & 0xFFFFu) << 16;
    // OS 0 (none of the Windows ones), type 1 (an application).
    return VersionNote{sizeof(kVersionNoteOwner), kFixedFileInfoSize, kVersionNoteType, {'V', 'Y', 'R', 'A', 0, 0, 0, 0},
                       {kFixedFileInfoSignature, 0x00010000u, ms, ls, ms, ls, 0x3Fu, 0, 0, 1, 0, 0, 0}};
}

}  // namespace vyra

// Places the note of this version in the program file being linked; used once per program.
#define VYRA_VERSION_NOTE(major, minor, patch)                                                             \
    extern "C" __attribute__((section(".note.vyra.version"), used, aligned(4)))                        \
    const ::vyra::VersionNote vyraVersionNote = ::vyra::makeVersionNote(major, minor, patch)
