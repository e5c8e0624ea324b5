<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>ErrorText</name>
    <message>
        <source>An error occurred while setting the value of %1.Count</source>
        <translation>%1.Count の値を設定しようとしてエラーが起きました</translation>
    </message>
    <message>
        <source>An unknown error occurred</source>
        <translation>不明なエラーが発生しました</translation>
    </message>
    <message>
        <source>List index out of bounds (%1)</source>
        <translation>リストのインデックスが範囲を超えています (%1)</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>メモリが不足しています</translation>
    </message>
    <message>
        <source>The line cannot be inserted</source>
        <translation>行を挿入できません</translation>
    </message>
    <message>
        <source>The list box (%1) must have the Virtual style for its Count to be set</source>
        <translation>リストボックス (%1) の Count を設定するには Virtual スタイルでなければなりません</translation>
    </message>
</context>
<context>
    <name>TFillReport</name>
    <message>
        <source>taken over</source>
        <translation>引き継ぎ</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>%1 rows</source>
        <translation>%1 行</translation>
    </message>
    <message>
        <source>list %1</source>
        <translation>リスト %1</translation>
    </message>
    <message>
        <source>lines %1%</source>
        <translation>生成中 %1%</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Generated lines</source>
        <comment>what the list holds, for screen readers</comment>
        <translation>生成した行</translation>
    </message>
    <message>
        <source>Lines to generate</source>
        <comment>what the entry&apos;s number means, for screen readers</comment>
        <translation>生成する行数</translation>
    </message>
    <message>
        <source>Fill status</source>
        <comment>what the label tells, for screen readers</comment>
        <translation>作成の状況</translation>
    </message>
    <message>
        <source>Generates as many lines as the entry says and fills the list with a copy of each</source>
        <comment>what the lbStandard button does, as its tooltip and for screen readers</comment>
        <translation>入力した数の行を生成し、各行の写しをリストに入れます</translation>
    </message>
    <message>
        <source>Generates as many lines as the entry says and shows them in the list, which keeps only their count and asks for each row it shows</source>
        <comment>what the lbVirtual button does, as its tooltip and for screen readers</comment>
        <translation>入力した数の行を生成してリストに表示します。リストは行数だけを持ち、表示する行をその都度読みます</translation>
    </message>
</context>
<context>
    <name>TListBox</name>
    <message>
        <source>row %1 of %2</source>
        <translation>%2 行中 %1 行目</translation>
    </message>
</context>
</TS>
