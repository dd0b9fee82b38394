// basic-pitch (npm @spotify/basic-pitch on TensorFlow.js' plain JavaScript backend), a peer of
// tavlenor_note_match: for each 16-bit mono 22050 Hz WAVE file, writes NAME.basic-pitch.notes
// beside it, one note per line (onset and offset in seconds, MIDI key), with the library's
// default thresholds (onset 0.5, frame 0.3, notes at least 11 frames; the "melodia trick" on).
//   node basic_pitch_notes.cjs WAVE...
const fs = require("fs");
const path = require("path");
const { BasicPitch, outputToNotesPoly, addPitchBendsToNoteEvents, noteFramesToTime } =
  require("@spotify/basic-pitch");
// The TensorFlow.js that basic-pitch itself loads (one copy: two would register twice).
const tf = require(require.resolve("@tensorflow/tfjs",
  { paths: [path.dirname(require.resolve("@spotify/basic-pitch/package.json"))] }));

function modelFromFiles() {
  const dir = path.dirname(require.resolve("@spotify/basic-pitch/package.json")) + "/model";
  const json = JSON.parse(fs.readFileSync(dir + "/model.json", "utf8"));
  const buffers = [];
  for (const group of json.weightsManifest) {
    for (const p of group.paths) buffers.push(fs.readFileSync(dir + "/" + p));
  }
  const all = Buffer.concat(buffers);
  const weightData = all.buffer.slice(all.byteOffset, all.byteOffset + all.byteLength);
  return tf.loadGraphModel({
    load: async () => ({
      modelTopology: json.modelTopology,
      format: json.format,
      generatedBy: json.generatedBy,
      convertedBy: json.convertedBy,
      signature: json.signature,
      userDefinedMetadata: json.userDefinedMetadata,
      weightSpecs: json.weightsManifest.flatMap((g) => g.weights),
      weightData,
    }),
  });
}

function readWave(file) {
  const b = fs.readFileSync(file);
  let at = 12, rate = 0, channels = 0, bits = 0;
  while (at + 8 <= b.length) {
    const id = b.toString("ascii", at, at + 4), size = b.readUInt32LE(at + 4);
    if (id === "fmt ") {
      channels = b.readUInt16LE(at + 10);
      rate = b.readUInt32LE(at + 12);
      bits = b.readUInt16LE(at + 22);
    } else if (id === "data") {
      if (channels !== 1 || bits !== 16 || rate !== 22050) throw new Error(file + ": not 16-bit mono 22050 Hz");
      const n = Math.floor(size / 2), x = new Float32Array(n);
      for (let i = 0; i < n; ++i) x[i] = b.readInt16LE(at + 8 + 2 * i) / 32768;
      return x;
    }
    at += 8 + size + (size & 1);
  }
  throw new Error(file + ": no data");
}

(async () => {
  const basicPitch = new BasicPitch(modelFromFiles());
  for (const file of process.argv.slice(2)) {
    const frames = [], onsets = [], contours = [];
    await basicPitch.evaluateModel(readWave(file), (f, o, c) => {
      frames.push(...f); onsets.push(...o); contours.push(...c);
    }, () => {});
    const notes = noteFramesToTime(addPitchBendsToNoteEvents(contours,
      outputToNotesPoly(frames, onsets, 0.5, 0.3, 11, true, null, null, true)));
    notes.sort((a, b) => a.startTimeSeconds - b.startTimeSeconds);
    const lines = notes.map((n) =>
      `${n.startTimeSeconds.toFixed(4)} ${(n.startTimeSeconds + n.durationSeconds).toFixed(4)} ${n.pitchMidi}\n`);
    fs.writeFileSync(file.replace(/\.wav$/, "") + ".basic-pitch.notes", lines.join(""));
  }
})().catch((e) => { console.error(e.message || e); process.exit(1); });
