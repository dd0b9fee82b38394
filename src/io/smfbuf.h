#pragma once
// The exporters' output buffer in the document. It grows as the export needs, up to the document's
// `smfbuf_limit` (the 32-bit length of a MIDI track); a byte beyond that, or beyond the memory
// there is, is refused with the overflow message.

#include <cstdint>

#include "core/document.h"

namespace tavlenor {

// The MIDI variable-length form of `value`: seven bits per byte, most significant group first,
// leading zero groups left out, bit 7 set on every byte but the last. Returns the byte count.
int varlen_bytes(uint32_t value, uint8_t (&bytes)[5]);

void smf_begin(VoiceDocument& document);
bool smf_put_byte(VoiceDocument& document, int value);
bool smf_put_line(VoiceDocument& document, const char* text);
bool smf_put_varlen(VoiceDocument& document, uint32_t value);
void smf_end(VoiceDocument& document);

}  // namespace tavlenor
