<!DOCTYPE html>
<html>
<head>
<#ENCODING>
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="dark">
<title><#TITLE></title>
<link rel="stylesheet" href="midnight.css">
<link rel="icon" href="midnight-icon.svg" type="image/svg+xml">
</head>
<body class="mn-picture-page">
<header class="mn-bar">
<div class="mn-brand">
<h1 class="mn-name"><a href="index.html"><#GALLERYNAME></a></h1>
<p class="mn-title"><#TITLE></p>
</div>
<#NAVIGATION>
</header>
<main class="mn-stage">
<figure class="mn-figure">
<img class="mn-picture" src="<#IMAGE>" width="<#IMAGEWIDTH>" height="<#IMAGEHEIGHT>" alt="">
<figcaption class="mn-caption">
<h2 class="mn-caption-title"><#PICTURETITLE></h2>
<p class="mn-caption-keywords"><#KEYWORDS></p>
<p class="mn-caption-size"><#IMAGEWIDTH> &times; <#IMAGEHEIGHT> &middot; <#IMAGESIZE></p>
</figcaption>
</figure>
</main>
</body>
</html>
