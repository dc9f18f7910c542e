<html>
<head><title>Quick Start</title></head>
<body style="font-family: sans-serif; margin: 16px">
<h1>Quick Start</h1>
<p>One picture of each format the help pages use.</p>
<p><img src="/main/pictures/pic.png" width="120" height="80"> PNG</p>
<p><img src="/main/pictures/pic.gif" width="120" height="80"> GIF</p>
<p><img src="/main/pictures/pic.bmp" width="120" height="80"> BMP</p>
<p><img src="/main/pictures/pic.tiff" width="120" height="80"> TIFF</p>
<p><img src="/main/pictures/photo.jpg" width="120" height="80"> JPEG, taken on a phone held upright</p>
</body>
</html>
