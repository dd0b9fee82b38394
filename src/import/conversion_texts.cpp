// What the conversion offers and where its copy goes, the same whether or not the build converts.

#include "import/audio_import.h"
#include "platform/translation.h"

namespace tavlenor::import {

using platform::fill;
using platform::translate;

std::string default_wave_path(std::string_view source) {
  const size_t slash = source.rfind('/');
  const size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = source.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot > name_start;
  std::string_view stem = has_extension ? source.substr(0, dot) : source;
  const std::string_view extension = has_extension ? source.substr(dot) : std::string_view();
  const bool already_wav = extension.size() == 4 && (extension[1] | 0x20) == 'w' &&
                           (extension[2] | 0x20) == 'a' && (extension[3] | 0x20) == 'v';
  return std::string(stem) + (already_wav ? "-pcm.wav" : ".wav");
}

std::string conversion_question(const AudioProbe& probe) {
  const std::string what =
      probe.wave_coding.empty()
          ? fill(translate("message", "このファイルはWAVEではありません(%1)"), {probe.format_name})
          : fill(translate("message", "WAVEファイルの形式(%1)には対応していません"),
                 {probe.wave_coding});
  return what + "\n\n" + translate("message", "PCMのWAVEファイルに変換して開きますか？");
}

}  // namespace tavlenor::import
