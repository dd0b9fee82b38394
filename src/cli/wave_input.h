#pragma once
// What the commands that read a recording share: refusing other audio formats with a pointer to
// `convert`, the --channel option and the note about a silent channel.

#include <cstdint>
#include <optional>
#include <span>

#include "cli/session.h"

namespace tavlenor::cli {

// False, after the message, when `path` names a folder, a pipe or a device: nothing that could
// hold a recording, and nothing to wait on.
bool names_a_file(Session& session, const char* path);

// True when `path` is for the WAVE loader; otherwise prints why not (another audio format: how to
// convert it; nothing readable: the formats that open) and returns false.
bool accept_wave_input(Session& session, const char* path);

// The value of --channel: a channel number from 0, or "mix".
std::optional<int32_t> parse_channel(const char* text);

// Tells on stderr, once, that the default channel was silent or held no voice and which one was
// read instead, or that the mix asked for cancels out.
void report_channel_choice(const VoiceDocument& document);

// Tells on stderr that the analysis of a recording of several channels found no voiced frame in
// the channel (or mix) analysed, so that another can be chosen.
void report_unvoiced_analysis(const VoiceDocument& document, std::span<const float> f0_track);

}  // namespace tavlenor::cli
