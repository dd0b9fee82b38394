<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="zh_CN">
<context>
    <name>caption</name>
    <message>
        <source>WAVE打开</source>
        <translation>WAVEを開く</translation>
    </message>
    <message>
        <source>设置速度</source>
        <translation>速度の設定</translation>
    </message>
    <message>
        <source>やり直して下さい</source>
        <translation>やり直して下さい</translation>
    </message>
    <message>
        <source>ファイル保存</source>
        <translation>ファイル保存</translation>
    </message>
    <message>
        <source>ファイル読込</source>
        <translation>ファイル読込</translation>
    </message>
    <message>
        <source>smf保存</source>
        <translation>SMF保存</translation>
    </message>
    <message>
        <source>VSQ输出</source>
        <translation>VSQ書き出し</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>自动分割</source>
        <translation>自動分割</translation>
    </message>
    <message>
        <source>填入歌词</source>
        <translation>歌詞の入力</translation>
    </message>
    <message>
        <source>SMF输出</source>
        <translation>SMF書き出し</translation>
    </message>
    <message>
        <source>MusicXML输出</source>
        <translation>MusicXML書き出し</translation>
    </message>
    <message>
        <source>UST输出</source>
        <translation>UST書き出し</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>ファイルを開く</translation>
    </message>
    <message>
        <source>WAVEファイルに変換して保存</source>
        <translation>WAVEファイルに変換して保存</translation>
    </message>
    <message>
        <source>保存工作文件</source>
        <translation>プロジェクトの保存</translation>
    </message>
    <message>
        <source>关于%1</source>
        <translation>%1について</translation>
    </message>
    <message>
        <source>乐谱设置</source>
        <translation>楽譜の設定</translation>
    </message>
    <message>
        <source>F0音的比例</source>
        <translation>F0の音の割合</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>再生</translation>
    </message>
</context>
<context>
    <name>control</name>
    <message>
        <source>保存</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>不保存</source>
        <translation>保存しない</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>復元</translation>
    </message>
    <message>
        <source>丢弃</source>
        <translation>破棄</translation>
    </message>
    <message>
        <source>以后再说</source>
        <translation>後で</translation>
    </message>
    <message>
        <source>前一秒</source>
        <translation>前1秒</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>后一秒</source>
        <translation>後1秒</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>注册</source>
        <translation>登録</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>重计算</source>
        <translation>再計算</translation>
    </message>
    <message>
        <source>追踪</source>
        <translation>追従</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>自動</translation>
    </message>
</context>
<context>
    <name>label</name>
    <message>
        <source>声音</source>
        <translation>音声</translation>
    </message>
    <message>
        <source>音节</source>
        <translation>音節</translation>
    </message>
    <message>
        <source>音</source>
        <translation>音</translation>
    </message>
    <message>
        <source>量</source>
        <translation>量</translation>
    </message>
    <message>
        <source>发音</source>
        <translation>歌詞</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>最大</translation>
    </message>
</context>
<context>
    <name>menu</name>
    <message>
        <source>输出VSQ(&amp;V)</source>
        <translation>VSQ書き出し(&amp;V)</translation>
    </message>
    <message>
        <source>输出SMF(&amp;M)</source>
        <translation>SMF書き出し(&amp;M)</translation>
    </message>
    <message>
        <source>输出MusicXML(&amp;X)</source>
        <translation>MusicXML書き出し(&amp;X)</translation>
    </message>
    <message>
        <source>输出UST(&amp;U)</source>
        <translation>UST書き出し(&amp;U)</translation>
    </message>
    <message>
        <source>撤销(&amp;U)</source>
        <translation>元に戻す(&amp;U)</translation>
    </message>
    <message>
        <source>撤销 %1(&amp;U)</source>
        <translation>元に戻す %1(&amp;U)</translation>
    </message>
    <message>
        <source>重做(&amp;Y)</source>
        <translation>やり直す(&amp;Y)</translation>
    </message>
    <message>
        <source>重做 %1(&amp;Y)</source>
        <translation>やり直す %1(&amp;Y)</translation>
    </message>
    <message>
        <source>打开(&amp;O)</source>
        <translation>開く(&amp;O)</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>另存为(&amp;N)</source>
        <translation>名前を付けて保存(&amp;N)</translation>
    </message>
    <message>
        <source>打开WAVE(&amp;W)</source>
        <translation>WAVEを開く(&amp;W)</translation>
    </message>
    <message>
        <source>设置速度…(&amp;T)</source>
        <translation>速度の設定…(&amp;T)</translation>
    </message>
    <message>
        <source>乐谱设置…(&amp;G)</source>
        <translation>楽譜の設定…(&amp;G)</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>音量归零(&amp;P)</source>
        <translation>音量を0にする(&amp;P)</translation>
    </message>
    <message>
        <source>重新计算音量(&amp;R)</source>
        <translation>音量を再計算(&amp;R)</translation>
    </message>
    <message>
        <source>自动分割(&amp;A)</source>
        <translation>自動分割(&amp;A)</translation>
    </message>
    <message>
        <source>填入歌词…(&amp;L)</source>
        <translation>歌詞の入力…(&amp;L)</translation>
    </message>
    <message>
        <source>音符升高半音(&amp;H)</source>
        <translation>半音上げる(&amp;H)</translation>
    </message>
    <message>
        <source>音符降低半音(&amp;J)</source>
        <translation>半音下げる(&amp;J)</translation>
    </message>
    <message>
        <source>音符升高八度(&amp;O)</source>
        <translation>1オクターブ上げる(&amp;O)</translation>
    </message>
    <message>
        <source>音符降低八度(&amp;C)</source>
        <translation>1オクターブ下げる(&amp;C)</translation>
    </message>
    <message>
        <source>分割音节(&amp;T)</source>
        <translation>音節を分割(&amp;T)</translation>
    </message>
    <message>
        <source>与下一音节合并(&amp;M)</source>
        <translation>次の音節と結合(&amp;M)</translation>
    </message>
    <message>
        <source>修改歌词(&amp;E)</source>
        <translation>歌詞を編集(&amp;E)</translation>
    </message>
    <message>
        <source>关于(&amp;A)</source>
        <translation>バージョン情報(&amp;A)</translation>
    </message>
    <message>
        <source>输出SMF时写入歌词(&amp;L)</source>
        <translation>SMFに歌詞を書き込む(&amp;L)</translation>
    </message>
    <message>
        <source>输出VSQ/SMF/UST时对齐网格(&amp;Q)</source>
        <translation>VSQ/SMF/USTをグリッドに揃える(&amp;Q)</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>編集(&amp;E)</translation>
    </message>
    <message>
        <source>音节(&amp;S)</source>
        <translation>音節(&amp;S)</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>F0音的比例…(&amp;B)</source>
        <translation>F0の音の割合…(&amp;B)</translation>
    </message>
    <message>
        <source>循环播放(&amp;L)</source>
        <translation>ループ再生(&amp;L)</translation>
    </message>
    <message>
        <source>F0音与人声一起播放(&amp;V)</source>
        <translation>F0の音を声と一緒に鳴らす(&amp;V)</translation>
    </message>
    <message>
        <source>播放(&amp;P)</source>
        <translation>再生(&amp;P)</translation>
    </message>
    <message>
        <source>系统语言(&amp;L)</source>
        <translation>システムの言語(&amp;L)</translation>
    </message>
    <message>
        <source>日本語(&amp;J)</source>
        <translation>日本語(&amp;J)</translation>
    </message>
    <message>
        <source>English(&amp;N)</source>
        <translation>English(&amp;N)</translation>
    </message>
    <message>
        <source>中文(原文)(&amp;C)</source>
        <translation>中文(原文)(&amp;C)</translation>
    </message>
</context>
<context>
    <name>message</name>
    <message>
        <source>歌詞が長すぎます

歌詞は9バイト(かな4文字)までにして下さい</source>
        <translation>歌詞が長すぎます

歌詞は9バイト(かな4文字)までにして下さい</translation>
    </message>
    <message>
        <source>歌詞に「&quot;」「,」や制御文字は使えません

音節は登録されません</source>
        <translation>歌詞に「&quot;」「,」や制御文字は使えません

音節は登録されません</translation>
    </message>
    <message>
        <source>歌詞がShift-JISの文字になっていません

音節は登録されません</source>
        <translation>歌詞がShift-JISの文字になっていません

音節は登録されません</translation>
    </message>
    <message>
        <source>音節を%1個追加しました</source>
        <translation>音節を%1個追加しました</translation>
    </message>
    <message>
        <source>%1個の音節に歌詞を入れました</source>
        <translation>%1個の音節に歌詞を入れました</translation>
    </message>
    <message>
        <source>%1個を調整(分割%2、結合%3)</source>
        <translation>%1個を調整(分割%2、結合%3)</translation>
    </message>
    <message>
        <source>速度は20から255までの整数で入力してください
(1分間の4分音符の数)

速度は変わっていません</source>
        <translation>速度は20から255までの整数で入力してください
(1分間の4分音符の数)

速度は変わっていません</translation>
    </message>
    <message>
        <source>DirectSoundが生成できません
DirectSoundの使用が不可能です</source>
        <translation>DirectSoundが生成できません
DirectSoundの使用が不可能です</translation>
    </message>
    <message>
        <source>WAVEファイルのパスが長すぎます</source>
        <translation>WAVEファイルのパスが長すぎます</translation>
    </message>
    <message>
        <source>WAVEファイルが見つかりません</source>
        <translation>WAVEファイルが見つかりません</translation>
    </message>
    <message>
        <source>通常のファイルではないため開けません(フォルダ、パイプ、デバイスなど)</source>
        <translation>通常のファイルではないため開けません(フォルダ、パイプ、デバイスなど)</translation>
    </message>
    <message>
        <source>WAVE(PCM)ファイルではありません</source>
        <translation>WAVE(PCM)ファイルではありません</translation>
    </message>
    <message>
        <source>WAVEファイルの形式が正しくありません</source>
        <translation>WAVEファイルの形式が正しくありません</translation>
    </message>
    <message>
        <source>WAVEファイルのデータが大きすぎます</source>
        <translation>WAVEファイルのデータが大きすぎます</translation>
    </message>
    <message>
        <source>WAVEファイルのデータが短すぎます</source>
        <translation>WAVEファイルのデータが短すぎます</translation>
    </message>
    <message>
        <source>WAVEファイルを読み込むメモリが足りません</source>
        <translation>WAVEファイルを読み込むメモリが足りません</translation>
    </message>
    <message>
        <source>WAVEファイルを開けません</source>
        <translation>WAVEファイルを開けません</translation>
    </message>
    <message>
        <source>Waveファイルがtvlファイルの.wavと異なります</source>
        <translation>Waveファイルがtvlファイルの.wavと異なります</translation>
    </message>
    <message>
        <source>WAVEファイルが見つかりません

探しますか？</source>
        <translation>WAVEファイルが見つかりません

探しますか？</translation>
    </message>
    <message>
        <source>WAVEファイルのサンプリング周波数には対応していません

4000～768000Hzのファイルを開けます</source>
        <translation>WAVEファイルのサンプリング周波数には対応していません

4000～768000Hzのファイルを開けます</translation>
    </message>
    <message>
        <source>指定されたチャンネルがWAVEファイルにありません</source>
        <translation>指定されたチャンネルがWAVEファイルにありません</translation>
    </message>
    <message>
        <source>すでにある音節と重なります</source>
        <translation>すでにある音節と重なります</translation>
    </message>
    <message>
        <source>音節数が1000を越えました

これ以上の音節追加は出来ません</source>
        <translation>音節数が1000を越えました

これ以上の音節追加は出来ません</translation>
    </message>
    <message>
        <source>発音にShift-JISで表せない文字が含まれています

音節は登録されません</source>
        <translation>発音にShift-JISで表せない文字が含まれています

音節は登録されません</translation>
    </message>
    <message>
        <source>ファイルが保存できません:%1</source>
        <translation>ファイルが保存できません:%1</translation>
    </message>
    <message>
        <source>保存先のフォルダに書き込めません:%1
%2

元のファイルはそのまま残っています</source>
        <translation>保存先のフォルダに書き込めません:%1
%2

元のファイルはそのまま残っています</translation>
    </message>
    <message>
        <source>WAVEファイルの絶対パスが長すぎます(255バイトまで)

ファイルが保存できません</source>
        <translation>WAVEファイルの絶対パスが長すぎます(255バイトまで)

ファイルが保存できません</translation>
    </message>
    <message>
        <source>WAVEファイルの場所が分かりません

ファイルが保存できません</source>
        <translation>WAVEファイルの場所が分かりません

ファイルが保存できません</translation>
    </message>
    <message>
        <source>ファイルが読み込めません:%1</source>
        <translation>ファイルが読み込めません:%1</translation>
    </message>
    <message>
        <source>通常のファイルではないため読み込めません(フォルダ、パイプ、デバイスなど)</source>
        <translation>通常のファイルではないため読み込めません(フォルダ、パイプ、デバイスなど)</translation>
    </message>
    <message>
        <source>Tavlenor用ファイルではありません</source>
        <translation>Tavlenor用ファイルではありません</translation>
    </message>
    <message>
        <source>tvlファイルのバージョンが違います</source>
        <translation>tvlファイルのバージョンが違います</translation>
    </message>
    <message>
        <source>midファイルを作成できません</source>
        <translation>midファイルを作成できません</translation>
    </message>
    <message>
        <source>%1ファイルを作成できません</source>
        <translation>%1ファイルを作成できません</translation>
    </message>
    <message>
        <source>VSQのテキストが1190000バイトを超えるため
VSQファイルを作成できません</source>
        <translation>VSQのテキストが1190000バイトを超えるため
VSQファイルを作成できません</translation>
    </message>
    <message>
        <source>有声の部分が見つかりません

Ｆ０の範囲と解析はそのままです</source>
        <translation>有声の部分が見つかりません

Ｆ０の範囲と解析はそのままです</translation>
    </message>
    <message>
        <source>音節の表がいっぱいのため、%1個の音節は追加されませんでした</source>
        <translation>音節の表がいっぱいのため、%1個の音節は追加されませんでした</translation>
    </message>
    <message>
        <source>音節のない有声の部分がありません

音節は追加されません</source>
        <translation>音節のない有声の部分がありません

音節は追加されません</translation>
    </message>
    <message>
        <source>音節の表がいっぱいです(1000個まで)

音節は追加されません</source>
        <translation>音節の表がいっぱいです(1000個まで)

音節は追加されません</translation>
    </message>
    <message>
        <source>%1文字目の「%2」は歌詞にできません

歌詞は入りません</source>
        <translation>%1文字目の「%2」は歌詞にできません

歌詞は入りません</translation>
    </message>
    <message>
        <source>歌詞を入れる音節がありません</source>
        <translation>歌詞を入れる音節がありません</translation>
    </message>
    <message>
        <source>歌詞が%1音余りました(音節が足りません)</source>
        <translation>歌詞が%1音余りました(音節が足りません)</translation>
    </message>
    <message>
        <source>この音節には有声のフレームがないため、音の高さを変えられません

前の音節の音の高さで書き出されます</source>
        <translation>この音節には有声のフレームがないため、音の高さを変えられません

前の音節の音の高さで書き出されます</translation>
    </message>
    <message>
        <source>%1には設定できません

設定できる音の高さはA#1からD7までです</source>
        <translation>%1には設定できません

設定できる音の高さはA#1からD7までです</translation>
    </message>
    <message>
        <source>音の高さを%1に設定できませんでした

Ｆ０はそのままです</source>
        <translation>音の高さを%1に設定できませんでした

Ｆ０はそのままです</translation>
    </message>
    <message>
        <source>形式番号%1</source>
        <translation>形式番号%1</translation>
    </message>
    <message>
        <source>WAVEファイルの形式(%1)には対応していません</source>
        <translation>WAVEファイルの形式(%1)には対応していません</translation>
    </message>
    <message>
        <source>AVI動画</source>
        <translation>AVI動画</translation>
    </message>
    <message>
        <source>WebP画像</source>
        <translation>WebP画像</translation>
    </message>
    <message>
        <source>DLS音色</source>
        <translation>DLS音色</translation>
    </message>
    <message>
        <source>アニメーションカーソル</source>
        <translation>アニメーションカーソル</translation>
    </message>
    <message>
        <source>RIFF形式「%1」</source>
        <translation>RIFF形式「%1」</translation>
    </message>
    <message>
        <source>RIFF形式</source>
        <translation>RIFF形式</translation>
    </message>
    <message>
        <source>ビッグエンディアンのRIFX</source>
        <translation>ビッグエンディアンのRIFX</translation>
    </message>
    <message>
        <source>このファイルはWAVEではありません(%1)</source>
        <translation>このファイルはWAVEではありません(%1)</translation>
    </message>
    <message>
        <source>EXTENSIBLE, 不明なサブフォーマット</source>
        <translation>EXTENSIBLE, 不明なサブフォーマット</translation>
    </message>
    <message>
        <source>このWAVEファイルにはピーク値(levlチャンク)しかなく、音声データがありません</source>
        <translation>このWAVEファイルにはピーク値(levlチャンク)しかなく、音声データがありません</translation>
    </message>
    <message>
        <source>データのサイズ: %1バイト(tvlファイルでは%2バイト)</source>
        <translation>データのサイズ: %1バイト(tvlファイルでは%2バイト)</translation>
    </message>
    <message>
        <source>フレーム数: %1(%2Hz、%3秒)(tvlファイルでは%4)</source>
        <translation>フレーム数: %1(%2Hz、%3秒)(tvlファイルでは%4)</translation>
    </message>
    <message>
        <source>この範囲では%1 Hz未満の音が見つかりません(自动で見つけた声域: %2-%3 Hz)</source>
        <translation>この範囲では%1 Hz未満の音が見つかりません(自動で見つけた声域: %2-%3 Hz)</translation>
    </message>
    <message>
        <source>この範囲では%1 Hzを超える音が見つかりません(自动で見つけた声域: %2-%3 Hz)</source>
        <translation>この範囲では%1 Hzを超える音が見つかりません(自動で見つけた声域: %2-%3 Hz)</translation>
    </message>
    <message>
        <source>選択範囲のＦ０の値を0にします

よろしいですか？</source>
        <translation>選択範囲のＦ０の値を0にします

よろしいですか？</translation>
    </message>
    <message>
        <source>選択範囲のＦ０の値を倍にします
(オクターブを上げる)

よろしいですか？</source>
        <translation>選択範囲のＦ０の値を倍にします
(オクターブを上げる)

よろしいですか？</translation>
    </message>
    <message>
        <source>選択範囲のＦ０の値を半分にします
(オクターブを下げる)

よろしいですか？</source>
        <translation>選択範囲のＦ０の値を半分にします
(オクターブを下げる)

よろしいですか？</translation>
    </message>
    <message>
        <source>選択範囲の音量の値を0にします

よろしいですか？</source>
        <translation>選択範囲の音量の値を0にします

よろしいですか？</translation>
    </message>
    <message>
        <source>重新计算音量，确定继续？

应用该筛选值吗？</source>
        <translation>音量を再計算します。よろしいですか？

このフィルタの値を使いますか？</translation>
    </message>
    <message>
        <source>変換するとWAVEファイルのデータが大きすぎます</source>
        <translation>変換するとWAVEファイルのデータが大きすぎます</translation>
    </message>
    <message>
        <source>FLACファイルを復号できません(%1)</source>
        <translation>FLACファイルを復号できません(%1)</translation>
    </message>
    <message>
        <source>変換先が変換元と同じファイルです</source>
        <translation>変換先が変換元と同じファイルです</translation>
    </message>
    <message>
        <source>WAVEファイルを書き込めません</source>
        <translation>WAVEファイルを書き込めません</translation>
    </message>
    <message>
        <source>このファイルは読めません

開けるのはWAVE、FLAC、Ogg Vorbis、Ogg Opus、MP3、AIFF、CAF、W64のファイルです</source>
        <translation>このファイルは読めません

開けるのはWAVE、FLAC、Ogg Vorbis、Ogg Opus、MP3、AIFF、CAF、W64のファイルです</translation>
    </message>
    <message>
        <source>PCMのWAVEファイルに変換して開きますか？</source>
        <translation>PCMのWAVEファイルに変換して開きますか？</translation>
    </message>
    <message>
        <source>チャンネル数またはビット数がフレームの途中で変わります</source>
        <translation>チャンネル数またはビット数がフレームの途中で変わります</translation>
    </message>
    <message>
        <source>ストリームが途中で途切れているか壊れています</source>
        <translation>ストリームが途中で途切れているか壊れています</translation>
    </message>
    <message>
        <source>フレームのヘッダーが壊れています</source>
        <translation>フレームのヘッダーが壊れています</translation>
    </message>
    <message>
        <source>フレームのデータがCRCと合いません</source>
        <translation>フレームのデータがCRCと合いません</translation>
    </message>
    <message>
        <source>このFLACストリームの符号化には対応していません</source>
        <translation>このFLACストリームの符号化には対応していません</translation>
    </message>
    <message>
        <source>FLACファイルとして開けません</source>
        <translation>FLACファイルとして開けません</translation>
    </message>
    <message>
        <source>収まるのは%1秒(%2分%3秒)までの音節です</source>
        <translation>収まるのは%1秒(%2分%3秒)までの音節です</translation>
    </message>
    <message>
        <source>正在分析WAVE文件</source>
        <translation>WAVEファイルを解析しています</translation>
    </message>
    <message>
        <source>正在读取WAVE文件</source>
        <translation>WAVEファイルを読み込んでいます</translation>
    </message>
    <message>
        <source>ファイルのパスが長すぎます(255バイトまで)</source>
        <translation>ファイルのパスが長すぎます(255バイトまで)</translation>
    </message>
    <message>
        <source>チャンネルの平均</source>
        <translation>チャンネルの平均</translation>
    </message>
    <message>
        <source>左チャンネル</source>
        <translation>左チャンネル</translation>
    </message>
    <message>
        <source>右チャンネル</source>
        <translation>右チャンネル</translation>
    </message>
    <message>
        <source>チャンネル%1</source>
        <translation>チャンネル%1</translation>
    </message>
    <message>
        <source>チャンネルの平均は打ち消し合って無音です</source>
        <translation>チャンネルの平均は打ち消し合って無音です</translation>
    </message>
    <message>
        <source>%1に声がないため、%2を解析しました</source>
        <translation>%1に声がないため、%2を解析しました</translation>
    </message>
    <message>
        <source>%1が無音のため、%2を解析しました</source>
        <translation>%1が無音のため、%2を解析しました</translation>
    </message>
    <message>
        <source>%1に有声のフレームがありません</source>
        <translation>%1に有声のフレームがありません</translation>
    </message>
    <message>
        <source>保存先が開いている%1と同じファイルです:
%2
%3

上書きすると失われるため保存しません</source>
        <translation>保存先が開いている%1と同じファイルです:
%2
%3

上書きすると失われるため保存しません</translation>
    </message>
    <message>
        <source>WAVEファイル</source>
        <translation>WAVEファイル</translation>
    </message>
    <message>
        <source>tvlファイル</source>
        <translation>tvlファイル</translation>
    </message>
    <message>
        <source>速度を1分間の4分音符の数(20〜255の整数)で入力してください</source>
        <translation>速度を1分間の4分音符の数(20〜255の整数)で入力してください</translation>
    </message>
    <message>
        <source>(音節が少ないため、速度を推定できません)</source>
        <translation>(音節が少ないため、速度を推定できません)</translation>
    </message>
    <message>
        <source>音節の始まりから推定した速度: %1 (確かさ %2、0〜1)</source>
        <translation>音節の始まりから推定した速度: %1 (確かさ %2、0〜1)</translation>
    </message>
    <message>
        <source>%1を書き出しました(%2音符)</source>
        <translation>%1を書き出しました(%2音符)</translation>
    </message>
    <message>
        <source>プロジェクトを保存しました</source>
        <translation>プロジェクトを保存しました</translation>
    </message>
    <message>
        <source>ファイルが見つかりません

%1

最近使ったファイルの一覧から外しました</source>
        <translation>ファイルが見つかりません

%1

最近使ったファイルの一覧から外しました</translation>
    </message>
    <message>
        <source>把演唱录音变成歌声合成器的乐谱序列（VSQ、SMF）。</source>
        <translation>歌声の録音を歌声合成ソフトのシーケンス(VSQ、SMF)にします。</translation>
    </message>
    <message>
        <source>やり直しました: %1</source>
        <translation>やり直しました: %1</translation>
    </message>
    <message>
        <source>元に戻しました: %1</source>
        <translation>元に戻しました: %1</translation>
    </message>
    <message>
        <source>探しますか？</source>
        <translation>探しますか？</translation>
    </message>
    <message>
        <source>変更が保存されていません

保存しますか？</source>
        <translation>変更が保存されていません

保存しますか？</translation>
    </message>
    <message>
        <source>ファイルは1つずつドロップしてください

何も開いていません</source>
        <translation>ファイルは1つずつドロップしてください

何も開いていません</translation>
    </message>
    <message>
        <source>このファイルは開けません

開けるのはプロジェクト(*.tvl)と、WAVEなどの音声ファイルです</source>
        <translation>このファイルは開けません

開けるのはプロジェクト(*.tvl)と、WAVEなどの音声ファイルです</translation>
    </message>
    <message>
        <source>ひらがなかカタカナで入力してください(改行・空白・、。でフレーズを区切ります)
選択した音節(なければ歌詞のない最初の音節)から時間順に合わせて入ります</source>
        <translation>ひらがなかカタカナで入力してください(改行・空白・、。でフレーズを区切ります)
選択した音節(なければ歌詞のない最初の音節)から時間順に合わせて入ります</translation>
    </message>
    <message>
        <source>MusicXML(楽譜)のグリッドと拍子を空白で区切って入力してください(例: 1/16 4/4)
グリッド: 1/8、1/16、1/32、1/8t(8分3連)、1/16t(16分3連)
拍子: 拍数/1拍の音符(2、4、8、16)、3/4 や 6/8 など
(「输出VSQ/SMF/UST时对齐网格」がオンのときは、VSQ・SMF・USTもこのグリッドに揃えます)</source>
        <translation>MusicXML(楽譜)のグリッドと拍子を空白で区切って入力してください(例: 1/16 4/4)
グリッド: 1/8、1/16、1/32、1/8t(8分3連)、1/16t(16分3連)
拍子: 拍数/1拍の音符(2、4、8、16)、3/4 や 6/8 など
(「VSQ/SMF/USTをグリッドに揃える」がオンのときは、VSQ・SMF・USTもこのグリッドに揃えます)</translation>
    </message>
    <message>
        <source>グリッドか拍子が読めないか、その組み合わせでは楽譜が書けません
(8分3連には4分音符で割り切れる小節が必要です)

設定は変わっていません</source>
        <translation>グリッドか拍子が読めないか、その組み合わせでは楽譜が書けません
(8分3連には4分音符で割り切れる小節が必要です)

設定は変わっていません</translation>
    </message>
    <message>
        <source>(歌詞なし)</source>
        <translation>(歌詞なし)</translation>
    </message>
    <message>
        <source>選択 %1–%2 (%3)</source>
        <translation>選択 %1–%2 (%3)</translation>
    </message>
    <message>
        <source>無声</source>
        <translation>無声</translation>
    </message>
    <message>
        <source>无法使用保存恢复文件的文件夹：
%1

未保存的修改不会自动保存，程序异常结束时将会丢失。</source>
        <translation>復元ファイルを保存するフォルダが使えません:
%1

保存していない変更は自動保存されず、プログラムが異常終了すると失われます。</translation>
    </message>
    <message>
        <source>无法写入恢复文件：
%1
（%2）

未保存的修改可能没有自动保存，程序异常结束时将会丢失。</source>
        <translation>復元ファイルに書き込めません:
%1
(%2)

保存していない変更は自動保存されていない可能性があり、プログラムが異常終了すると失われます。</translation>
    </message>
    <message>
        <source>上次运行没有正常结束，恢复文件中留有未保存的修改。</source>
        <translation>前回の実行が正常に終了せず、復元ファイルに保存されていない変更が残っています。</translation>
    </message>
    <message>
        <source>工作文件：%1</source>
        <translation>プロジェクト: %1</translation>
    </message>
    <message>
        <source>录音：%1（尚未保存为工作文件）</source>
        <translation>録音: %1(まだプロジェクトとして保存されていません)</translation>
    </message>
    <message>
        <source>自动保存于 %1</source>
        <translation>自動保存: %1</translation>
    </message>
    <message>
        <source>要恢复这些修改吗？</source>
        <translation>これらの変更を復元しますか？</translation>
    </message>
    <message>
        <source>恢复文件无法读取，已保留在原处：

%1</source>
        <translation>復元ファイルが読み込めません。そのまま残してあります:

%1</translation>
    </message>
    <message>
        <source>恢复文件无法读取，已改名移到一边，不会再提供：

%1</source>
        <translation>復元ファイルが読み込めません。名前を変えて脇に移したので、もう提示されません:

%1</translation>
    </message>
    <message>
        <source>修改未能恢复。恢复文件已保留，下次启动时会再次提供。</source>
        <translation>変更を復元できませんでした。復元ファイルは残してあり、次回の起動時にもう一度提示されます。</translation>
    </message>
    <message>
        <source>「%1」は歌詞にできません

歌詞にできるのは、かな1音(か、きゃ、ん など)をひらがなかカタカナで書いたものです</source>
        <translation>「%1」は歌詞にできません

歌詞にできるのは、かな1音(か、きゃ、ん など)をひらがなかカタカナで書いたものです</translation>
    </message>
    <message>
        <source>F0の音を声と一緒に鳴らすときの、F0の音の割合を0〜100(%)の整数で入力してください
(0: 声だけ、50: 半々、100: F0の音だけ。下の「播放」がF0の曲線を音にして鳴らします)</source>
        <translation>F0の音を声と一緒に鳴らすときの、F0の音の割合を0〜100(%)の整数で入力してください
(0: 声だけ、50: 半々、100: F0の音だけ。下の「再生」がF0の曲線を音にして鳴らします)</translation>
    </message>
    <message>
        <source>0〜100の整数を入力してください

設定は変わっていません</source>
        <translation>0〜100の整数を入力してください

設定は変わっていません</translation>
    </message>
    <message>
        <source>WAVEファイルが見つかりません

開いた後に移動されたか削除されたため、再生できません</source>
        <translation>WAVEファイルが見つかりません

開いた後に移動されたか削除されたため、再生できません</translation>
    </message>
    <message>
        <source>tvlファイルが途中で切れています

保存かコピーが途中で止まったファイルのため読み込めません</source>
        <translation>tvlファイルが途中で切れています

保存かコピーが途中で止まったファイルのため読み込めません</translation>
    </message>
    <message>
        <source>最小が空です</source>
        <translation>最小が空です</translation>
    </message>
    <message>
        <source>最大が空です</source>
        <translation>最大が空です</translation>
    </message>
    <message>
        <source>最小の「%1」はＦ０の下限にできません</source>
        <translation>最小の「%1」はＦ０の下限にできません</translation>
    </message>
    <message>
        <source>最大の「%1」はＦ０の上限にできません</source>
        <translation>最大の「%1」はＦ０の上限にできません</translation>
    </message>
    <message>
        <source>最小(%1)が最大(%2)より小さくありません</source>
        <translation>最小(%1)が最大(%2)より小さくありません</translation>
    </message>
    <message>
        <source>最小には%1以上、最大には%2未満の数(Hz)を、最小が最大より小さくなるように入力してください

Ｆ０と解析はそのままです</source>
        <translation>最小には%1以上、最大には%2未満の数(Hz)を、最小が最大より小さくなるように入力してください

Ｆ０と解析はそのままです</translation>
    </message>
    <message>
        <source>Ｆ０の範囲%1～%2Hzでは有声のフレームがありません(Ｆ０の曲線がなくなります)

この解析に置き換えますか？
(取消: 前の解析のままにします)</source>
        <translation>Ｆ０の範囲%1～%2Hzでは有声のフレームがありません(Ｆ０の曲線がなくなります)

この解析に置き換えますか？
(キャンセル: 前の解析のままにします)</translation>
    </message>
    <message>
        <source>界面语言将在下次启动时更改。</source>
        <translation>表示の言語は次回の起動時に変わります。</translation>
    </message>
</context>
<context>
    <name>operation</name>
    <message>
        <source>自动</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>自动分割</source>
        <translation>自動分割</translation>
    </message>
    <message>
        <source>填入歌词</source>
        <translation>歌詞の入力</translation>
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
        <translation>音量を0にする</translation>
    </message>
    <message>
        <source>重新计算音量</source>
        <translation>音量の再計算</translation>
    </message>
    <message>
        <source>注册</source>
        <translation>登録</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>移动音节边界</source>
        <translation>音節の境界の移動</translation>
    </message>
    <message>
        <source>移动音节</source>
        <translation>音節の移動</translation>
    </message>
    <message>
        <source>分割音节</source>
        <translation>音節の分割</translation>
    </message>
    <message>
        <source>与下一音节合并</source>
        <translation>次の音節との結合</translation>
    </message>
    <message>
        <source>修改歌词</source>
        <translation>歌詞の編集</translation>
    </message>
    <message>
        <source>改变音符</source>
        <translation>音の高さの変更</translation>
    </message>
    <message>
        <source>音符升高半音</source>
        <translation>半音上げる</translation>
    </message>
    <message>
        <source>音符降低半音</source>
        <translation>半音下げる</translation>
    </message>
    <message>
        <source>音符升高八度</source>
        <translation>1オクターブ上げる</translation>
    </message>
    <message>
        <source>音符降低八度</source>
        <translation>1オクターブ下げる</translation>
    </message>
    <message>
        <source>设置速度</source>
        <translation>速度の設定</translation>
    </message>
    <message>
        <source>重计算</source>
        <translation>再計算</translation>
    </message>
</context>
</TS>
