<!DOCTYPE html>
<html>
<head>
<#ENCODING>
<meta name="viewport" content="width=device-width, initial-scale=1">
<title><#TITLE></title>
<link rel="stylesheet" href="default.css">
<link rel="icon" href="default-icon.svg" type="image/svg+xml">
</head>
<body class="va-picture">
<header class="va-header">
<h1 class="va-name"><a href="index.html"><#GALLERYNAME></a></h1>
</header>
<#NAVIGATION>
<main class="va-main">
<figure class="va-figure">
<img class="va-image" src="<#IMAGE>" width="<#IMAGEWIDTH>" height="<#IMAGEHEIGHT>" alt="">
<figcaption class="va-info">
<span class="va-info-title"><#IMAGETITLE></span>
<span class="va-info-keywords"><#KEYWORDS></span>
<span class="va-info-size"><#IMAGEWIDTH> &times; <#IMAGEHEIGHT> pixels, <#IMAGESIZE></span>
</figcaption>
</figure>
</main>
</body>
</html>
