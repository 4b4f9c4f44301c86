<nav class="va-nav" aria-label="Index pages">
<a class="va-nav-link" href="<#PREV>" rel="prev"><img src="default-prev.svg" width="20" height="20" alt="">Previous</a>
<span class="va-nav-here" title="Pictures <#FIRSTIMG> to <#LASTIMG>">Page <#CURPAGE> of <#PAGECOUNT></span>
<a class="va-nav-link" href="<#NEXT>" rel="next">Next<img src="default-next.svg" width="20" height="20" alt=""></a>
</nav>
