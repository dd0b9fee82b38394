<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>caption</name>
    <message>
        <source>WAVE打开</source>
        <translation>Open WAVE</translation>
    </message>
    <message>
        <source>设置速度</source>
        <translation>Set Tempo</translation>
    </message>
    <message>
        <source>やり直して下さい</source>
        <translation>Please Try Again</translation>
    </message>
    <message>
        <source>ファイル保存</source>
        <translation>Save File</translation>
    </message>
    <message>
        <source>ファイル読込</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>smf保存</source>
        <translation>Save SMF</translation>
    </message>
    <message>
        <source>VSQ输出</source>
        <translation>Export VSQ</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>自动分割</source>
        <translation>Auto Segment</translation>
    </message>
    <message>
        <source>填入歌词</source>
        <translation>Fill In Lyrics</translation>
    </message>
    <message>
        <source>SMF输出</source>
        <translation>Export SMF</translation>
    </message>
    <message>
        <source>MusicXML输出</source>
        <translation>Export MusicXML</translation>
    </message>
    <message>
        <source>UST输出</source>
        <translation>Export UST</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>WAVEファイルに変換して保存</source>
        <translation>Convert to a WAVE File</translation>
    </message>
    <message>
        <source>保存工作文件</source>
        <translation>Save Project</translation>
    </message>
    <message>
        <source>关于%1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>乐谱设置</source>
        <translation>Score Settings</translation>
    </message>
    <message>
        <source>F0音的比例</source>
        <translation>F0 Tone Share</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
</context>
<context>
    <name>control</name>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>不保存</source>
        <translation>Don&apos;t Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>丢弃</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>以后再说</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>前一秒</source>
        <translation>-1 s</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>后一秒</source>
        <translation>+1 s</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>注册</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>重计算</source>
        <translation>Retrack</translation>
    </message>
    <message>
        <source>追踪</source>
        <translation>Follow</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
</context>
<context>
    <name>label</name>
    <message>
        <source>声音</source>
        <translation>Voice</translation>
    </message>
    <message>
        <source>音节</source>
        <translation>Syllables</translation>
    </message>
    <message>
        <source>音</source>
        <translation>Vol</translation>
    </message>
    <message>
        <source>量</source>
        <translation>ume</translation>
    </message>
    <message>
        <source>发音</source>
        <translation>Kana</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
</context>
<context>
    <name>menu</name>
    <message>
        <source>输出VSQ(&amp;V)</source>
        <translation>Export &amp;VSQ</translation>
    </message>
    <message>
        <source>输出SMF(&amp;M)</source>
        <translation>Export S&amp;MF</translation>
    </message>
    <message>
        <source>输出MusicXML(&amp;X)</source>
        <translation>Export Music&amp;XML</translation>
    </message>
    <message>
        <source>输出UST(&amp;U)</source>
        <translation>Export &amp;UST</translation>
    </message>
    <message>
        <source>撤销(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>撤销 %1(&amp;U)</source>
        <translation>&amp;Undo %1</translation>
    </message>
    <message>
        <source>重做(&amp;Y)</source>
        <translation>Redo(&amp;Y)</translation>
    </message>
    <message>
        <source>重做 %1(&amp;Y)</source>
        <translation>Redo %1(&amp;Y)</translation>
    </message>
    <message>
        <source>打开(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>另存为(&amp;N)</source>
        <translation>Save As(&amp;N)</translation>
    </message>
    <message>
        <source>打开WAVE(&amp;W)</source>
        <translation>Open &amp;WAVE</translation>
    </message>
    <message>
        <source>设置速度…(&amp;T)</source>
        <translation>Set &amp;Tempo…</translation>
    </message>
    <message>
        <source>乐谱设置…(&amp;G)</source>
        <translation>Score Settin&amp;gs…</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>音量归零(&amp;P)</source>
        <translation>Volume to 0(&amp;P)</translation>
    </message>
    <message>
        <source>重新计算音量(&amp;R)</source>
        <translation>&amp;Recompute Volume</translation>
    </message>
    <message>
        <source>自动分割(&amp;A)</source>
        <translation>&amp;Auto Segment</translation>
    </message>
    <message>
        <source>填入歌词…(&amp;L)</source>
        <translation>Fill In &amp;Lyrics…</translation>
    </message>
    <message>
        <source>音符升高半音(&amp;H)</source>
        <translation>Semitone Up(&amp;H)</translation>
    </message>
    <message>
        <source>音符降低半音(&amp;J)</source>
        <translation>Semitone Down(&amp;J)</translation>
    </message>
    <message>
        <source>音符升高八度(&amp;O)</source>
        <translation>&amp;Octave Up</translation>
    </message>
    <message>
        <source>音符降低八度(&amp;C)</source>
        <translation>O&amp;ctave Down</translation>
    </message>
    <message>
        <source>分割音节(&amp;T)</source>
        <translation>Spli&amp;t Syllable</translation>
    </message>
    <message>
        <source>与下一音节合并(&amp;M)</source>
        <translation>&amp;Merge with Next</translation>
    </message>
    <message>
        <source>修改歌词(&amp;E)</source>
        <translation>&amp;Edit Lyric</translation>
    </message>
    <message>
        <source>关于(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>输出SMF时写入歌词(&amp;L)</source>
        <translation>&amp;Lyrics in SMF</translation>
    </message>
    <message>
        <source>输出VSQ/SMF/UST时对齐网格(&amp;Q)</source>
        <translation>&amp;Quantize VSQ/SMF/UST to the Grid</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>音节(&amp;S)</source>
        <translation>&amp;Syllable</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>F0音的比例…(&amp;B)</source>
        <translation>F0 Tone Share…(&amp;B)</translation>
    </message>
    <message>
        <source>循环播放(&amp;L)</source>
        <translation>&amp;Loop</translation>
    </message>
    <message>
        <source>F0音与人声一起播放(&amp;V)</source>
        <translation>F0 Tone with the &amp;Voice</translation>
    </message>
    <message>
        <source>播放(&amp;P)</source>
        <translation>&amp;Play</translation>
    </message>
    <message>
        <source>系统语言(&amp;L)</source>
        <translation>System &amp;Language</translation>
    </message>
    <message>
        <source>日本語(&amp;J)</source>
        <translation>日本語(&amp;J)</translation>
    </message>
    <message>
        <source>English(&amp;N)</source>
        <translation>E&amp;nglish</translation>
    </message>
    <message>
        <source>中文(原文)(&amp;C)</source>
        <translation>中文 (original)(&amp;C)</translation>
    </message>
</context>
<context>
    <name>message</name>
    <message>
        <source>歌詞が長すぎます

歌詞は9バイト(かな4文字)までにして下さい</source>
        <translation>The lyric is too long

A lyric holds at most 9 bytes (4 kana)</translation>
    </message>
    <message>
        <source>歌詞に「&quot;」「,」や制御文字は使えません

音節は登録されません</source>
        <translation>A lyric cannot hold &quot;, a comma or control characters

The syllable is not added</translation>
    </message>
    <message>
        <source>歌詞がShift-JISの文字になっていません

音節は登録されません</source>
        <translation>The lyric is not Shift-JIS text

The syllable is not added</translation>
    </message>
    <message>
        <source>音節を%1個追加しました</source>
        <translation>Added %1 syllables</translation>
    </message>
    <message>
        <source>%1個の音節に歌詞を入れました</source>
        <translation>Gave lyrics to %1 syllables</translation>
    </message>
    <message>
        <source>%1個を調整(分割%2、結合%3)</source>
        <translation>Adjusted %1 (split %2, merged %3)</translation>
    </message>
    <message>
        <source>速度は20から255までの整数で入力してください
(1分間の4分音符の数)

速度は変わっていません</source>
        <translation>Enter the tempo as a whole number from 20 to 255
(quarter notes per minute)

The tempo is unchanged</translation>
    </message>
    <message>
        <source>DirectSoundが生成できません
DirectSoundの使用が不可能です</source>
        <translation>No sound output can be opened
Sound cannot be played</translation>
    </message>
    <message>
        <source>WAVEファイルのパスが長すぎます</source>
        <translation>The WAVE file&apos;s path is too long</translation>
    </message>
    <message>
        <source>WAVEファイルが見つかりません</source>
        <translation>The WAVE file is not found</translation>
    </message>
    <message>
        <source>通常のファイルではないため開けません(フォルダ、パイプ、デバイスなど)</source>
        <translation>Not a regular file, so it cannot be opened (a folder, a pipe, a device...)</translation>
    </message>
    <message>
        <source>WAVE(PCM)ファイルではありません</source>
        <translation>Not a WAVE (PCM) file</translation>
    </message>
    <message>
        <source>WAVEファイルの形式が正しくありません</source>
        <translation>The WAVE file&apos;s format is damaged</translation>
    </message>
    <message>
        <source>WAVEファイルのデータが大きすぎます</source>
        <translation>The WAVE file&apos;s data is too large</translation>
    </message>
    <message>
        <source>WAVEファイルのデータが短すぎます</source>
        <translation>The WAVE file&apos;s data is too short</translation>
    </message>
    <message>
        <source>WAVEファイルを読み込むメモリが足りません</source>
        <translation>Not enough memory to read the WAVE file</translation>
    </message>
    <message>
        <source>WAVEファイルを開けません</source>
        <translation>The WAVE file cannot be opened</translation>
    </message>
    <message>
        <source>Waveファイルがtvlファイルの.wavと異なります</source>
        <translation>The WAVE file differs from the project&apos;s recording</translation>
    </message>
    <message>
        <source>WAVEファイルが見つかりません

探しますか？</source>
        <translation>The WAVE file is not found

Look for it?</translation>
    </message>
    <message>
        <source>WAVEファイルのサンプリング周波数には対応していません

4000～768000Hzのファイルを開けます</source>
        <translation>The WAVE file&apos;s sampling rate is not supported

Files of 4000 to 768000 Hz can be opened</translation>
    </message>
    <message>
        <source>指定されたチャンネルがWAVEファイルにありません</source>
        <translation>The WAVE file has no such channel</translation>
    </message>
    <message>
        <source>すでにある音節と重なります</source>
        <translation>It overlaps a syllable that is already there</translation>
    </message>
    <message>
        <source>音節数が1000を越えました

これ以上の音節追加は出来ません</source>
        <translation>There are 1000 syllables already

No more syllables can be added</translation>
    </message>
    <message>
        <source>発音にShift-JISで表せない文字が含まれています

音節は登録されません</source>
        <translation>The lyric holds characters Shift-JIS cannot write

The syllable is not added</translation>
    </message>
    <message>
        <source>ファイルが保存できません:%1</source>
        <translation>The file cannot be saved: %1</translation>
    </message>
    <message>
        <source>保存先のフォルダに書き込めません:%1
%2

元のファイルはそのまま残っています</source>
        <translation>The folder cannot be written to: %1
%2

The original file is left as it was</translation>
    </message>
    <message>
        <source>WAVEファイルの絶対パスが長すぎます(255バイトまで)

ファイルが保存できません</source>
        <translation>The WAVE file&apos;s absolute path is too long (255 bytes at most)

The file cannot be saved</translation>
    </message>
    <message>
        <source>WAVEファイルの場所が分かりません

ファイルが保存できません</source>
        <translation>The WAVE file&apos;s folder is not known

The file cannot be saved</translation>
    </message>
    <message>
        <source>ファイルが読み込めません:%1</source>
        <translation>The file cannot be read: %1</translation>
    </message>
    <message>
        <source>通常のファイルではないため読み込めません(フォルダ、パイプ、デバイスなど)</source>
        <translation>Not a regular file, so it cannot be read (a folder, a pipe, a device...)</translation>
    </message>
    <message>
        <source>Tavlenor用ファイルではありません</source>
        <translation>Not a Tavlenor project</translation>
    </message>
    <message>
        <source>tvlファイルのバージョンが違います</source>
        <translation>The project is of another version</translation>
    </message>
    <message>
        <source>midファイルを作成できません</source>
        <translation>The MIDI file cannot be made</translation>
    </message>
    <message>
        <source>%1ファイルを作成できません</source>
        <translation>The %1 file cannot be made</translation>
    </message>
    <message>
        <source>VSQのテキストが1190000バイトを超えるため
VSQファイルを作成できません</source>
        <translation>The VSQ text would exceed 1190000 bytes
so the VSQ file cannot be made</translation>
    </message>
    <message>
        <source>有声の部分が見つかりません

Ｆ０の範囲と解析はそのままです</source>
        <translation>No voiced part is found

The F0 range and the analysis are unchanged</translation>
    </message>
    <message>
        <source>音節の表がいっぱいのため、%1個の音節は追加されませんでした</source>
        <translation>The syllable table is full: %1 syllables were not added</translation>
    </message>
    <message>
        <source>音節のない有声の部分がありません

音節は追加されません</source>
        <translation>There is no voiced part without syllables

No syllables are added</translation>
    </message>
    <message>
        <source>音節の表がいっぱいです(1000個まで)

音節は追加されません</source>
        <translation>The syllable table is full (1000 at most)

No syllables are added</translation>
    </message>
    <message>
        <source>%1文字目の「%2」は歌詞にできません

歌詞は入りません</source>
        <translation>Character %1, &quot;%2&quot;, cannot be a lyric

No lyrics are given</translation>
    </message>
    <message>
        <source>歌詞を入れる音節がありません</source>
        <translation>There is no syllable to give lyrics to</translation>
    </message>
    <message>
        <source>歌詞が%1音余りました(音節が足りません)</source>
        <translation>%1 morae of the lyrics are left over (too few syllables)</translation>
    </message>
    <message>
        <source>この音節には有声のフレームがないため、音の高さを変えられません

前の音節の音の高さで書き出されます</source>
        <translation>This syllable has no voiced frame, so its note cannot be changed

It is exported at the note of the syllable before it</translation>
    </message>
    <message>
        <source>%1には設定できません

設定できる音の高さはA#1からD7までです</source>
        <translation>The note cannot be set to %1

Notes from A#1 to D7 can be set</translation>
    </message>
    <message>
        <source>音の高さを%1に設定できませんでした

Ｆ０はそのままです</source>
        <translation>The note could not be set to %1

The F0 is unchanged</translation>
    </message>
    <message>
        <source>形式番号%1</source>
        <translation>format %1</translation>
    </message>
    <message>
        <source>WAVEファイルの形式(%1)には対応していません</source>
        <translation>The WAVE file&apos;s format (%1) is not supported</translation>
    </message>
    <message>
        <source>AVI動画</source>
        <translation>AVI video</translation>
    </message>
    <message>
        <source>WebP画像</source>
        <translation>WebP image</translation>
    </message>
    <message>
        <source>DLS音色</source>
        <translation>DLS instruments</translation>
    </message>
    <message>
        <source>アニメーションカーソル</source>
        <translation>animated cursor</translation>
    </message>
    <message>
        <source>RIFF形式「%1」</source>
        <translation>RIFF form &quot;%1&quot;</translation>
    </message>
    <message>
        <source>RIFF形式</source>
        <translation>RIFF form</translation>
    </message>
    <message>
        <source>ビッグエンディアンのRIFX</source>
        <translation>big-endian RIFX</translation>
    </message>
    <message>
        <source>このファイルはWAVEではありません(%1)</source>
        <translation>This file is not a WAVE file (%1)</translation>
    </message>
    <message>
        <source>EXTENSIBLE, 不明なサブフォーマット</source>
        <translation>EXTENSIBLE, unknown subformat</translation>
    </message>
    <message>
        <source>このWAVEファイルにはピーク値(levlチャンク)しかなく、音声データがありません</source>
        <translation>This WAVE file holds only peak values (a levl chunk), no sound data</translation>
    </message>
    <message>
        <source>データのサイズ: %1バイト(tvlファイルでは%2バイト)</source>
        <translation>Data size: %1 bytes (%2 bytes in the project)</translation>
    </message>
    <message>
        <source>フレーム数: %1(%2Hz、%3秒)(tvlファイルでは%4)</source>
        <translation>Frames: %1 (%2 Hz, %3 s) (%4 in the project)</translation>
    </message>
    <message>
        <source>この範囲では%1 Hz未満の音が見つかりません(自动で見つけた声域: %2-%3 Hz)</source>
        <translation>These limits hide the voice below %1 Hz (the range found automatically: %2-%3 Hz)</translation>
    </message>
    <message>
        <source>この範囲では%1 Hzを超える音が見つかりません(自动で見つけた声域: %2-%3 Hz)</source>
        <translation>These limits hide the voice above %1 Hz (the range found automatically: %2-%3 Hz)</translation>
    </message>
    <message>
        <source>選択範囲のＦ０の値を0にします

よろしいですか？</source>
        <translation>The F0 of the selection becomes 0

Go ahead?</translation>
    </message>
    <message>
        <source>選択範囲のＦ０の値を倍にします
(オクターブを上げる)

よろしいですか？</source>
        <translation>The F0 of the selection is doubled
(an octave up)

Go ahead?</translation>
    </message>
    <message>
        <source>選択範囲のＦ０の値を半分にします
(オクターブを下げる)

よろしいですか？</source>
        <translation>The F0 of the selection is halved
(an octave down)

Go ahead?</translation>
    </message>
    <message>
        <source>選択範囲の音量の値を0にします

よろしいですか？</source>
        <translation>The volume of the selection becomes 0

Go ahead?</translation>
    </message>
    <message>
        <source>重新计算音量，确定继续？

应用该筛选值吗？</source>
        <translation>The volume is computed again. Go ahead?

Use these filter values?</translation>
    </message>
    <message>
        <source>変換するとWAVEファイルのデータが大きすぎます</source>
        <translation>Converted, the WAVE file&apos;s data would be too large</translation>
    </message>
    <message>
        <source>FLACファイルを復号できません(%1)</source>
        <translation>The FLAC file cannot be decoded (%1)</translation>
    </message>
    <message>
        <source>変換先が変換元と同じファイルです</source>
        <translation>The converted copy would be the file itself</translation>
    </message>
    <message>
        <source>WAVEファイルを書き込めません</source>
        <translation>The WAVE file cannot be written</translation>
    </message>
    <message>
        <source>このファイルは読めません

開けるのはWAVE、FLAC、Ogg Vorbis、Ogg Opus、MP3、AIFF、CAF、W64のファイルです</source>
        <translation>This file cannot be read

WAVE, FLAC, Ogg Vorbis, Ogg Opus, MP3, AIFF, CAF and W64 files can be opened</translation>
    </message>
    <message>
        <source>PCMのWAVEファイルに変換して開きますか？</source>
        <translation>Convert it to a PCM WAVE file and open that?</translation>
    </message>
    <message>
        <source>チャンネル数またはビット数がフレームの途中で変わります</source>
        <translation>The channels or the bits per sample change within the stream</translation>
    </message>
    <message>
        <source>ストリームが途中で途切れているか壊れています</source>
        <translation>The stream is cut short or damaged</translation>
    </message>
    <message>
        <source>フレームのヘッダーが壊れています</source>
        <translation>A frame&apos;s header is damaged</translation>
    </message>
    <message>
        <source>フレームのデータがCRCと合いません</source>
        <translation>A frame&apos;s data does not match its CRC</translation>
    </message>
    <message>
        <source>このFLACストリームの符号化には対応していません</source>
        <translation>This FLAC stream&apos;s coding is not supported</translation>
    </message>
    <message>
        <source>FLACファイルとして開けません</source>
        <translation>It cannot be opened as a FLAC file</translation>
    </message>
    <message>
        <source>収まるのは%1秒(%2分%3秒)までの音節です</source>
        <translation>Syllables up to %1 s (%2:%3) fit</translation>
    </message>
    <message>
        <source>正在分析WAVE文件</source>
        <translation>Analysing the WAVE file</translation>
    </message>
    <message>
        <source>正在读取WAVE文件</source>
        <translation>Reading the WAVE file</translation>
    </message>
    <message>
        <source>ファイルのパスが長すぎます(255バイトまで)</source>
        <translation>The file&apos;s path is too long (255 bytes at most)</translation>
    </message>
    <message>
        <source>チャンネルの平均</source>
        <translation>the mean of the channels</translation>
    </message>
    <message>
        <source>左チャンネル</source>
        <translation>the left channel</translation>
    </message>
    <message>
        <source>右チャンネル</source>
        <translation>the right channel</translation>
    </message>
    <message>
        <source>チャンネル%1</source>
        <translation>channel %1</translation>
    </message>
    <message>
        <source>チャンネルの平均は打ち消し合って無音です</source>
        <translation>The channels cancel out: their mean is silent</translation>
    </message>
    <message>
        <source>%1に声がないため、%2を解析しました</source>
        <translation>No voice in %1: %2 was analysed</translation>
    </message>
    <message>
        <source>%1が無音のため、%2を解析しました</source>
        <translation>%1 is silent: %2 was analysed</translation>
    </message>
    <message>
        <source>%1に有声のフレームがありません</source>
        <translation>%1 has no voiced frame</translation>
    </message>
    <message>
        <source>保存先が開いている%1と同じファイルです:
%2
%3

上書きすると失われるため保存しません</source>
        <translation>The file to write is the open %1:
%2
%3

Writing over it would lose it, so nothing is saved</translation>
    </message>
    <message>
        <source>WAVEファイル</source>
        <translation>WAVE file</translation>
    </message>
    <message>
        <source>tvlファイル</source>
        <translation>project</translation>
    </message>
    <message>
        <source>速度を1分間の4分音符の数(20〜255の整数)で入力してください</source>
        <translation>Enter the tempo in quarter notes per minute (a whole number, 20 to 255)</translation>
    </message>
    <message>
        <source>(音節が少ないため、速度を推定できません)</source>
        <translation>(too few syllables to estimate the tempo)</translation>
    </message>
    <message>
        <source>音節の始まりから推定した速度: %1 (確かさ %2、0〜1)</source>
        <translation>Tempo estimated from the syllables&apos; starts: %1 (confidence %2, 0 to 1)</translation>
    </message>
    <message>
        <source>%1を書き出しました(%2音符)</source>
        <translation>Exported %1 (%2 notes)</translation>
    </message>
    <message>
        <source>プロジェクトを保存しました</source>
        <translation>Saved the project</translation>
    </message>
    <message>
        <source>ファイルが見つかりません

%1

最近使ったファイルの一覧から外しました</source>
        <translation>The file is not found

%1

It has left the list of recent files</translation>
    </message>
    <message>
        <source>把演唱录音变成歌声合成器的乐谱序列（VSQ、SMF）。</source>
        <translation>Turns a recording of a singing voice into a sequence for a singing synthesizer (VSQ, SMF).</translation>
    </message>
    <message>
        <source>やり直しました: %1</source>
        <translation>Redone: %1</translation>
    </message>
    <message>
        <source>元に戻しました: %1</source>
        <translation>Undone: %1</translation>
    </message>
    <message>
        <source>探しますか？</source>
        <translation>Look for it?</translation>
    </message>
    <message>
        <source>変更が保存されていません

保存しますか？</source>
        <translation>The changes are not saved

Save them?</translation>
    </message>
    <message>
        <source>ファイルは1つずつドロップしてください

何も開いていません</source>
        <translation>Drop one file at a time

Nothing was opened</translation>
    </message>
    <message>
        <source>このファイルは開けません

開けるのはプロジェクト(*.tvl)と、WAVEなどの音声ファイルです</source>
        <translation>This file cannot be opened

Projects (*.tvl) and sound files such as WAVE can be opened</translation>
    </message>
    <message>
        <source>ひらがなかカタカナで入力してください(改行・空白・、。でフレーズを区切ります)
選択した音節(なければ歌詞のない最初の音節)から時間順に合わせて入ります</source>
        <translation>Type hiragana or katakana (line breaks, spaces, 、 and 。 separate phrases)
They go to the syllables in time order from the selected one (else the first without a lyric)</translation>
    </message>
    <message>
        <source>MusicXML(楽譜)のグリッドと拍子を空白で区切って入力してください(例: 1/16 4/4)
グリッド: 1/8、1/16、1/32、1/8t(8分3連)、1/16t(16分3連)
拍子: 拍数/1拍の音符(2、4、8、16)、3/4 や 6/8 など
(「输出VSQ/SMF/UST时对齐网格」がオンのときは、VSQ・SMF・USTもこのグリッドに揃えます)</source>
        <translation>Enter the MusicXML score&apos;s grid and time signature, separated by a space (e.g. 1/16 4/4)
Grid: 1/8, 1/16, 1/32, 1/8t (eighth triplets), 1/16t (sixteenth triplets)
Time signature: beats/note of a beat (2, 4, 8, 16), such as 3/4 or 6/8
(While &quot;Quantize VSQ/SMF/UST to the Grid&quot; is on, the VSQ, SMF and UST exports keep to this grid too)</translation>
    </message>
    <message>
        <source>グリッドか拍子が読めないか、その組み合わせでは楽譜が書けません
(8分3連には4分音符で割り切れる小節が必要です)

設定は変わっていません</source>
        <translation>The grid or the time signature cannot be read, or a score cannot be written with the two
(eighth triplets need bars that divide into quarter notes)

The settings are unchanged</translation>
    </message>
    <message>
        <source>(歌詞なし)</source>
        <translation>(no lyric)</translation>
    </message>
    <message>
        <source>選択 %1–%2 (%3)</source>
        <translation>Selection %1–%2 (%3)</translation>
    </message>
    <message>
        <source>無声</source>
        <translation>unvoiced</translation>
    </message>
    <message>
        <source>无法使用保存恢复文件的文件夹：
%1

未保存的修改不会自动保存，程序异常结束时将会丢失。</source>
        <translation>The folder for the recovery file cannot be used:
%1

Unsaved changes are not kept automatically and are lost if the program ends abnormally.</translation>
    </message>
    <message>
        <source>无法写入恢复文件：
%1
（%2）

未保存的修改可能没有自动保存，程序异常结束时将会丢失。</source>
        <translation>The recovery file cannot be written:
%1
(%2)

Unsaved changes may not be kept automatically and are lost if the program ends abnormally.</translation>
    </message>
    <message>
        <source>上次运行没有正常结束，恢复文件中留有未保存的修改。</source>
        <translation>The last run did not end normally: the recovery file holds unsaved changes.</translation>
    </message>
    <message>
        <source>工作文件：%1</source>
        <translation>Project: %1</translation>
    </message>
    <message>
        <source>录音：%1（尚未保存为工作文件）</source>
        <translation>Recording: %1 (not saved as a project yet)</translation>
    </message>
    <message>
        <source>自动保存于 %1</source>
        <translation>Saved automatically at %1</translation>
    </message>
    <message>
        <source>要恢复这些修改吗？</source>
        <translation>Restore these changes?</translation>
    </message>
    <message>
        <source>恢复文件无法读取，已保留在原处：

%1</source>
        <translation>The recovery file cannot be read; it is left where it is:

%1</translation>
    </message>
    <message>
        <source>恢复文件无法读取，已改名移到一边，不会再提供：

%1</source>
        <translation>The recovery file cannot be read; it was renamed and set aside and will not be offered again:

%1</translation>
    </message>
    <message>
        <source>修改未能恢复。恢复文件已保留，下次启动时会再次提供。</source>
        <translation>The changes could not be restored. The recovery file is kept and will be offered again at the next start.</translation>
    </message>
    <message>
        <source>「%1」は歌詞にできません

歌詞にできるのは、かな1音(か、きゃ、ん など)をひらがなかカタカナで書いたものです</source>
        <translation>&quot;%1&quot; cannot be a lyric

A lyric is one kana syllable (か, きゃ, ん...) in hiragana or katakana</translation>
    </message>
    <message>
        <source>F0の音を声と一緒に鳴らすときの、F0の音の割合を0〜100(%)の整数で入力してください
(0: 声だけ、50: 半々、100: F0の音だけ。下の「播放」がF0の曲線を音にして鳴らします)</source>
        <translation>Enter the F0 tone&apos;s share of the mix with the voice as a whole number from 0 to 100 (%)
(0: the voice alone, 50: half and half, 100: the tone alone. The lower &quot;Play&quot; plays the F0 curve as a tone)</translation>
    </message>
    <message>
        <source>0〜100の整数を入力してください

設定は変わっていません</source>
        <translation>Enter a whole number from 0 to 100

The setting is unchanged</translation>
    </message>
    <message>
        <source>WAVEファイルが見つかりません

開いた後に移動されたか削除されたため、再生できません</source>
        <translation>The WAVE file is not found

It was moved or deleted after it was opened, so it cannot be played</translation>
    </message>
    <message>
        <source>tvlファイルが途中で切れています

保存かコピーが途中で止まったファイルのため読み込めません</source>
        <translation>The project file is cut short

A save or a copy of it stopped halfway, so it cannot be read</translation>
    </message>
    <message>
        <source>最小が空です</source>
        <translation>Min is empty</translation>
    </message>
    <message>
        <source>最大が空です</source>
        <translation>Max is empty</translation>
    </message>
    <message>
        <source>最小の「%1」はＦ０の下限にできません</source>
        <translation>Min &quot;%1&quot; cannot be the F0&apos;s lower limit</translation>
    </message>
    <message>
        <source>最大の「%1」はＦ０の上限にできません</source>
        <translation>Max &quot;%1&quot; cannot be the F0&apos;s upper limit</translation>
    </message>
    <message>
        <source>最小(%1)が最大(%2)より小さくありません</source>
        <translation>Min (%1) is not less than Max (%2)</translation>
    </message>
    <message>
        <source>最小には%1以上、最大には%2未満の数(Hz)を、最小が最大より小さくなるように入力してください

Ｆ０と解析はそのままです</source>
        <translation>Enter numbers (Hz) of at least %1 for Min and below %2 for Max, Min less than Max

The F0 and the analysis are unchanged</translation>
    </message>
    <message>
        <source>Ｆ０の範囲%1～%2Hzでは有声のフレームがありません(Ｆ０の曲線がなくなります)

この解析に置き換えますか？
(取消: 前の解析のままにします)</source>
        <translation>The F0 range %1 to %2 Hz has no voiced frame (the F0 curve would be gone)

Replace the analysis with this one?
(Cancel: keep the previous analysis)</translation>
    </message>
    <message>
        <source>界面语言将在下次启动时更改。</source>
        <translation>The language of the window changes at the next start.</translation>
    </message>
</context>
<context>
    <name>operation</name>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>自动分割</source>
        <translation>Auto Segment</translation>
    </message>
    <message>
        <source>填入歌词</source>
        <translation>Fill In Lyrics</translation>
    </message>
    <message>
        <source>F0→0</source>
        <translation>F0→0</translation>
    </message>
    <message>
        <source>F0→*2</source>
        <translation>F0→*2</translation>
    </message>
    <message>
        <source>F0→/2</source>
        <translation>F0→/2</translation>
    </message>
    <message>
        <source>音量归零</source>
        <translation>Volume to 0</translation>
    </message>
    <message>
        <source>重新计算音量</source>
        <translation>Recompute Volume</translation>
    </message>
    <message>
        <source>注册</source>
        <translation>Add Syllable</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete Syllable</translation>
    </message>
    <message>
        <source>移动音节边界</source>
        <translation>Move Syllable Edge</translation>
    </message>
    <message>
        <source>移动音节</source>
        <translation>Move Syllable</translation>
    </message>
    <message>
        <source>分割音节</source>
        <translation>Split Syllable</translation>
    </message>
    <message>
        <source>与下一音节合并</source>
        <translation>Merge with Next</translation>
    </message>
    <message>
        <source>修改歌词</source>
        <translation>Edit Lyric</translation>
    </message>
    <message>
        <source>改变音符</source>
        <translation>Set Note</translation>
    </message>
    <message>
        <source>音符升高半音</source>
        <translation>Semitone Up</translation>
    </message>
    <message>
        <source>音符降低半音</source>
        <translation>Semitone Down</translation>
    </message>
    <message>
        <source>音符升高八度</source>
        <translation>Octave Up</translation>
    </message>
    <message>
        <source>音符降低八度</source>
        <translation>Octave Down</translation>
    </message>
    <message>
        <source>设置速度</source>
        <translation>Set Tempo</translation>
    </message>
    <message>
        <source>重计算</source>
        <translation>Retrack</translation>
    </message>
</context>
</TS>
